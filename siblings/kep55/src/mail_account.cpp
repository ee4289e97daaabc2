/*
 * Turns the mail settings into an account ready for sending, or into a message for the user that
 * says what is missing. load_mail_account reads the settings file, stops on an error in the mail
 * section and passes the rest to mail_account. That checks server, sender, recipients and password
 * in turn and returns at the first problem, so ok is set only when all of them pass.
 */
#include <fmt/format.h>

#include "kep55/mail.h"

namespace kep55 {

// Accepts exactly one @ with text on both sides, in at most 254 bytes.
bool valid_mail_address(std::string_view a) {
  if (a.empty() || a.size() > 254) return false;
  const std::size_t at = a.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 >= a.size() ||
      a.find('@', at + 1) != std::string_view::npos)
    return false;
  for (char c : a) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Printable ASCII without what would make it a display name, a list or a second command.
    if (u <= 0x20 || u >= 0x7f) return false;
    if (std::string_view("<>()[]\\,;:\"").find(c) != std::string_view::npos) return false;
  }
  // The domain may not begin with a dot, but it need not contain one: a@.com is refused and
  // a@localhost passes.
  return a.substr(at + 1).find('.') != 0;
}

MailAccountResult mail_account(const rt::MailSettings& settings) {
  MailAccountResult r;
  r.account.settings = settings;
  if (settings.server.empty()) {
    r.message =
        "No se puede enviar el correo: falta el servidor de correo (server en la sección [mail] de "
        "zelk.conf).";
    return r;
  }
  if (!valid_mail_address(settings.sender)) {
    r.message =
        settings.sender.empty()
            ? "No se puede enviar el correo: falta el remitente (sender en la sección [mail] de zelk.conf)."
            : fmt::format(
                  "No se puede enviar el correo: el remitente \"{}\" no es una dirección de correo válida.",
                  settings.sender);
    return r;
  }
  if (settings.recipients.empty()) {
    r.message =
        "No se puede enviar el correo: faltan los destinatarios (recipients en la sección [mail] de "
        "zelk.conf).";
    return r;
  }
  // One bad recipient refuses the whole account, so no mail goes to just a part of the list.
  for (const std::string& to : settings.recipients) {
    if (!valid_mail_address(to)) {
      r.message = fmt::format(
          "No se puede enviar el correo: el destinatario \"{}\" no es una dirección de correo válida.", to);
      return r;
    }
  }
  // Without a user no password file is read and the password stays as constructed.
  if (!settings.user.empty()) {
    if (settings.password_file.empty()) {
      r.message = fmt::format(
          "No se puede enviar el correo: el usuario \"{}\" necesita un archivo de contraseña (password-file "
          "en la "
          "sección [mail] de zelk.conf, con permisos 0600).",
          settings.user);
      return r;
    }
    rt::SecretRead secret = rt::read_password_file(settings.password_file);
    if (!secret.ok) {
      r.message = fmt::format("No se usa la contraseña del correo: {}.", secret.error);
      return r;
    }
    r.account.password = std::move(secret.value);
  }
  r.ok = true;
  return r;
}

MailAccountResult load_mail_account(const std::filesystem::path& settings_file, const rt::UserPaths& paths) {
  rt::SettingsResult loaded = rt::load_settings(settings_file, paths);
  // Errors of other sections do not keep the mail from going; one of [mail] does, since the
  // value in error was left at its default.
  for (const std::string& e : loaded.errors) {
    // rfind with position 0 tests only the start of the text, which makes it a prefix check.
    if (e.rfind("zelk.conf [mail]", 0) == 0) {
      MailAccountResult r;
      r.message = "No se puede enviar el correo: " + e + ".";
      return r;
    }
  }
  return mail_account(loaded.settings.mail);
}

}  // namespace kep55
