/*
 * Writes small image files into a scratch folder, loads them and checks the decoded size and
 * colours, or the reason given when a file cannot be loaded. The last test starts from the
 * built-in logo instead and checks the pixel and byte sizes of the page bitmap made from it.
 */
#include "rt/report/image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/report_fixture.h"

namespace rt::report {
namespace {

TEST(Images, JpegAndPngReadAsTheirColours) {
  test::ScratchDir dir;
  ASSERT_TRUE(test::write_jpeg(dir.file("a.jpg"), 30, 20, 250, 5, 5));
  auto jpg = load_image(dir.file("a.jpg"));
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->width, 30);
  EXPECT_EQ(jpg->height, 20);
  // JPEG is lossy, so a channel may be off by up to 3; the PNG below must match exactly.
  EXPECT_NEAR(jpg->rgb[0], 250, 3);
  EXPECT_NEAR(jpg->rgb[1], 5, 3);
  ASSERT_TRUE(test::write_png_file(dir.file("b.png"), 7, 9, 1, 2, 3));
  auto png = load_image(dir.file("b.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 7);
  EXPECT_EQ(std::vector<std::uint8_t>(png->rgb.begin(), png->rgb.begin() + 3),
            (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Images, WhatIsNoImageIsAReasonNotAStop) {
  test::ScratchDir dir;
  ASSERT_TRUE(test::write_jpeg(dir.file("ok.jpg"), 64, 64, 9, 9, 9));
  const std::string jpeg = test::read_text_file(dir.file("ok.jpg"));
  // The first 200 bytes keep the JPEG signature, so this fails as damaged and not as an unknown
  // format.
  std::ofstream(dir.file("cut.jpg"), std::ios::binary) << jpeg.substr(0, 200);
  std::ofstream(dir.file("empty.jpg"));
  std::ofstream(dir.file("text.jpg")) << "DOVREN";
  // A PNG that claims 100000 x 100000 pixels in its header.
  static const char kHuge[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0";
  // The length is given because the header holds zero bytes: from the pointer alone the string
  // would end after the 8-byte signature.
  const std::string huge(kHuge, sizeof kHuge - 1);
  std::ofstream(dir.file("huge.png"), std::ios::binary) << huge;
  struct Case {
    std::string file, reason;
  };
  const Case cases[] = {
      {dir.file("missing.jpg"), "no such file"},   {dir.path(), "no such file"},
      {dir.file("cut.jpg"), "damaged JPEG"},       {dir.file("empty.jpg"), "not a JPEG or PNG"},
      {dir.file("text.jpg"), "not a JPEG or PNG"}, {dir.file("huge.png"), "too large"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(load_image(c.file, &why)) << c.file;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.file << ": " << why;
  }
}

TEST(Images, PageImagesAreScaledDownNeverUp) {
  const Image& logo = default_logo();
  Dib small = make_dib(logo, 40, 30);
  EXPECT_EQ(small.width, 40);
  EXPECT_EQ(small.height, 30);
  // 40 header bytes, then 40 pixels of 3 bytes per row; 120 is a multiple of four, so no padding:
  // 3640 in all.
  EXPECT_EQ(small.bytes.size(), 40u + 120u * 30u);  // rows of 120 bytes
  Dib same = make_dib(logo, 10000, 10000);
  EXPECT_EQ(same.width, logo.width);
  EXPECT_EQ(same.height, logo.height);
  EXPECT_TRUE(make_dib(Image{}, 10, 10).bytes.empty());
}

}  // namespace
}  // namespace rt::report
