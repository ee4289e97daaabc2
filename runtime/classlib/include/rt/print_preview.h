// The page preview of a report: the run's pages, moved through and zoomed, printed when the user
// says so. It has a menu of its own items, to which a report adds its commands:
//
//   class PageViewer : public rt::PrintPreviewClass {
//     void Open() override {
//       PrintPreviewClass::Open();
//       CreateItem(kExportCommand);                              // after the existing items
//       SetItemAttribute(kExportCommand, HighestControl() + 300);
//       SetItemText(kExportCommand, "Exportacion");
//       ShowItem(kExportCommand);
//     }
//     int TakeEvent() override {
//       PrintPreviewClass::TakeEvent();
//       if (event().type == rt::ui::EventType::Accepted && event().control == kExportCommand) ...;
//       return rt::Level::GoOn;
//     }
//   };
//
// The Display shows it (rt::ui::PagePreviewModel) and answers whether to print; the menu items are
// the preview's commands(). A Display calls take_command on the thread that showed the preview.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "rt/report/pages.h"
#include "rt/ui/event.h"
#include "rt/ui/preview.h"

namespace rt {

class INIClass;
class TranslatorClass;

class PrintPreviewClass : public ui::PagePreviewModel {
 public:
  // The preview's own items, numbered as its controls.
  enum OwnItem : int {
    kFirstPage = 1,
    kPreviousPage,
    kNextPage,
    kLastPage,
    kZoomPageWidth,
    kZoomWholePage,
    kZoom50,
    kZoom75,
    kZoom100,
    kZoom150,
    kZoom200,
    kLastOwnItem = kZoom200,
  };
  // The number of the export command that 35 reports add.
  static constexpr int kExportCommand = -1025;
  static constexpr const char* kIniSection = "PrintPreview";

  struct MenuItem {
    int control = 0;
    std::string text;
    int attribute = 0;  // a further number a report gives its item
    bool visible = true;
  };
  // A page shown and the zoom it was shown at.
  struct Shown {
    int page = 0;
    int zoom = 0;
    bool operator==(const Shown&) const = default;
  };

  PrintPreviewClass();
  ~PrintPreviewClass() override;
  PrintPreviewClass(const PrintPreviewClass&) = delete;
  PrintPreviewClass& operator=(const PrintPreviewClass&) = delete;

  // ---- what the report sets before the run ----
  // Where the preview keeps its window settings (the zoom chosen last, the viewport).
  void SetINIManager(INIClass* ini) { ini_ = ini; }
  void SetAllowUserZoom(bool on = true) { allow_user_zoom_ = on; }
  bool AllowUserZoom() const { return allow_user_zoom_; }
  void SetMaximize(bool on = true) { maximize_ = on; }
  void AddItem(TranslatorClass& translator) { translator_ = &translator; }
  // The run's pages and the procedure they belong to (the report manager gives them).
  void SetPages(const report::PageSet* pages) { pages_ = pages; }
  void SetProcedure(std::string procedure) { procedure_ = std::move(procedure); }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // ---- the preview window ----
  // Makes the menu of the preview's own items and takes the settings kept in the INI manager.
  virtual void Open();
  // The event is event(); the base moves through the pages and zooms. Answers a level.
  virtual int TakeEvent();
  // Keeps the settings in the INI manager.
  virtual void Close();
  // Opens the preview at `zoom` (0: the zoom the user chose last time, kept in the INI manager,
  // when the user may zoom; else fit to width), lets the Display show it and answers whether the
  // user chose to print.
  bool Display(int zoom = 0);
  const ui::Event& event() const { return event_; }

  // ---- the menu ----
  int HighestControl() const;
  // A new item, placed after the item `after` (0: after the existing items), hidden until shown.
  // False when the number is taken or 0.
  bool CreateItem(int control, int after = 0);
  bool SetItemText(int control, std::string text);
  bool SetItemAttribute(int control, int value);
  bool ShowItem(int control, bool on = true);
  const MenuItem* Item(int control) const;
  std::vector<MenuItem> Menu() const;

  // ---- pages ----
  void FirstPage() { go_to_page(1); }
  void PreviousPage() { go_to_page(current_page() - 1); }
  void NextPage() { go_to_page(current_page() + 1); }
  void LastPage() { go_to_page(page_count()); }
  // The page file of page n (1-based); empty when there is none.
  std::string PageFile(int n) const;
  // Every page and zoom shown, in order, since the last Open.
  std::vector<Shown> shown() const;

  // ---- rt::ui::PagePreviewModel ----
  std::string title() const override;
  std::string procedure() const override { return procedure_; }
  int page_count() const override;
  std::vector<Command> commands() const override;
  void take_command(int id) override;
  int current_page() const override;
  void go_to_page(int n) override;
  int zoom() const override;
  void set_zoom(int zoom) override;
  bool maximized() const override { return maximize_; }
  void set_viewport(int width, int height) override;
  bool render_png(int n, const std::string& png_path, std::string* error) override;

 private:
  void note_shown();  // under the lock
  std::string translate(const std::string& text) const;

  INIClass* ini_ = nullptr;
  TranslatorClass* translator_ = nullptr;
  const report::PageSet* pages_ = nullptr;
  std::string procedure_, title_ = "Vista previa";
  bool allow_user_zoom_ = false, maximize_ = false;
  std::vector<MenuItem> menu_;
  ui::Event event_;

  mutable std::mutex m_;  // a Display may draw pages from its own thread
  int page_ = 0;
  int zoom_ = ui::kZoomPageWidth;
  int view_w_ = 1000, view_h_ = 750;
  std::vector<Shown> shown_;
};

}  // namespace rt
