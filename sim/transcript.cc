#include "transcript.h"

#include <nlohmann/json.hpp>

#include "dialogs/option_choices.h"
#include "text/utf8.h"

namespace {

using Json = nlohmann::ordered_json;

// The program's texts are UTF-8; a stray ill-formed byte is shown as U+FFFD
// rather than making the line unprintable.
Json text(const std::string& utf8) { return sanitizedUtf8(utf8); }

Json colour(const std::optional<uint32_t>& value) {
  if (!value) return nullptr;
  return *value;
}

Json font(const Font& f) {
  Json out;
  out["face"] = text(f.face);
  if (f.points > 0 || f.cellHeight <= 0)
    out["points"] = f.points;
  else
    out["cellHeight"] = f.cellHeight;
  return out;
}

Json rect(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }

const char* kindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::Button: return "button";
    case ControlKind::DefaultButton: return "defaultButton";
    case ControlKind::GroupBox: return "groupBox";
    case ControlKind::Radio: return "radio";
    case ControlKind::DropDown: return "dropDown";
  }
  return "label";
}

Json control(const DialogControl& c, const Font& windowFont) {
  Json out;
  out["id"] = c.id ? Json(*c.id) : Json(nullptr);
  out["kind"] = kindName(c.kind);
  out["text"] = text(c.text);
  out["rect"] = rect(c.rect);
  if (c.font && !(*c.font == windowFont)) out["font"] = font(*c.font);
  if (c.textColor) out["textColor"] = *c.textColor;
  if (c.background) out["background"] = *c.background;
  if (c.kind == ControlKind::Radio) out["checked"] = c.checked;
  if (c.groupStart) out["groupStart"] = true;
  if (c.tabStop) out["tabStop"] = true;
  if (c.kind == ControlKind::DropDown) {
    Json items = Json::array();
    for (const std::string& item : c.items) items.push_back(text(item));
    out["items"] = items;
  }
  return out;
}

Json dialog(const SimEvent& event) {
  const DialogDescription& d = event.dialog;
  Json out;
  out["event"] = "dialog";
  out["name"] = text(d.name);
  out["title"] = text(d.title);
  out["client"] = Json::array({d.clientWidth, d.clientHeight});
  out["position"] = d.centred ? Json("centred") : Json::array({d.x, d.y});
  out["font"] = font(d.font);
  out["background"] = colour(d.background);
  out["textColor"] = colour(d.textColor);
  Json controls = Json::array();
  for (const DialogControl& c : d.controls) controls.push_back(control(c, d.font));
  out["controls"] = controls;
  out["result"] = event.resultName.empty() ? Json(event.result) : text(event.resultName);
  if (d.name == "choose") {
    if (event.options) {
      Json options;
      // Each choice as its number.
      const OptionChoices& choices = *event.options;
      options["writingMode"] = static_cast<int>(choices.writingMode);
      options["filter"] = static_cast<int>(choices.filter);
      options["shuffle"] = static_cast<int>(choices.shuffle);
      options["window"] = static_cast<int>(choices.window);
      out["options"] = options;
    } else {
      out["options"] = nullptr;  // the dialog did not report its choices
    }
  }
  if (event.unanswered) out["unanswered"] = true;
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

}  // namespace

std::string transcriptLine(const SimEvent& event) {
  Json out;
  switch (event.kind) {
    case SimEvent::Kind::MessageBox:
      out["event"] = "messagebox";
      out["text"] = text(event.text);
      out["title"] = text(event.title);
      out["style"] = event.style;
      out["button"] = event.button;
      if (event.unanswered) out["unanswered"] = true;
      break;
    case SimEvent::Kind::Dialog:
      out = dialog(event);
      break;
    case SimEvent::Kind::Copy:
      out["event"] = "copy";
      out["from"] = text(event.from);
      out["to"] = text(event.to);
      out["ok"] = event.ok;
      break;
    case SimEvent::Kind::ClearAttributes:
      out["event"] = "clearAttributes";
      out["path"] = text(event.path);
      break;
    case SimEvent::Kind::Write:
      out["event"] = "write";
      out["path"] = text(event.path);
      out["hex"] = hex(event.bytes);
      out["ok"] = event.ok;
      break;
    case SimEvent::Kind::Start:
      out["event"] = "start";
      out["commandLine"] = text(event.commandLine);
      out["show"] = event.show;
      out["started"] = event.ok;
      break;
    case SimEvent::Kind::Shortcut:
      out["event"] = "shortcut";
      out["path"] = text(event.path);
      out["program"] = text(event.to);
      out["arguments"] = text(event.commandLine);
      out["description"] = text(event.text);
      out["ok"] = event.ok;
      break;
    case SimEvent::Kind::Delete:
      out["event"] = "delete";
      out["path"] = text(event.path);
      out["ok"] = event.ok;
      break;
  }
  return out.dump();
}

std::string exitLine(int code) {
  Json out;
  out["event"] = "exit";
  out["code"] = code;
  return out.dump();
}
