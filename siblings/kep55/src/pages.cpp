// Page numbering and the page mail of a report run.
#include <fmt/format.h>

#include "kep55/kep55.h"
#include "kep55/mail.h"
#include "notice.h"
#include "rt/paths.h"
#include "rt/report/wmf.h"

namespace kep55 {

void CONTEOPAGINAS(std::string_view page_file, LONG total, LONG page) {
  std::string path = rt::clip(page_file);
  if (path.empty() || total < 1 || page < 1 || page > total) return;
  // A page that cannot be stamped keeps its "Pagina xxxxx de xxxxx", which the reader sees; the
  // run goes on with the next page.
  rt::report::stamp_page_numbers(path, page, total);
}

void O_ENVIARMAIL(BYTE, std::string_view company, std::string_view, std::string_view, std::string_view,
                  std::string_view page_list, std::string_view procedure, BYTE, std::string_view) {
  const std::string caption = "Envío por correo";
  const std::string what = "No se envió el informe " + rt::clip(procedure) + " por correo.|";
  const std::string list = rt::clip(page_list);
  MailAccountResult account = load_mail_account(settings_file(), rt::user_paths());
  if (!account.ok) {
    record_output(OutputState::NotSent, list, account.message);
    detail::notice(what + account.message, caption);
    return;
  }
  MailResult sent =
      send_page_list(account.account, PageMail{rt::clip(company), rt::clip(procedure), std::filesystem::path(list)});
  if (!sent.ok) {
    record_output(OutputState::NotSent, list, sent.message);
    detail::notice(what + sent.message, caption, rt::ui::Icon::Hand);
    return;
  }
  std::string to;
  for (const std::string& r : account.account.settings.recipients) to += (to.empty() ? "" : ", ") + r;
  record_output(OutputState::Sent, to, fmt::format("{} {}", sent.pages, sent.pages == 1 ? "página" : "páginas"));
  detail::notice(fmt::format("El informe {} fue enviado por correo a {} ({} {}).", rt::clip(procedure), to,
                             sent.pages, sent.pages == 1 ? "página" : "páginas"),
                 caption, rt::ui::Icon::Information);
}

}  // namespace kep55
