#include "tools/gen_assets/svg_template.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "tools/gen_assets/svg_captions.h"
#include "tools/gen_assets/svg_markup.h"
#include "tools/gen_assets/svg_render.h"

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";
constexpr std::string_view kFit = "fit:";
constexpr std::string_view kCentre = "centre:";

std::string Located(std::string_view label, std::string_view text, std::size_t offset, const std::string& what) {
  return std::string(label) + ":" + std::to_string(LineAt(text, offset)) + ": " + what;
}

bool IsFieldName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

struct FitSlot {
  std::string slot;  // "fit:ID:WIDTH", "fit:ID:WIDTH:LEAST" or "centre:ID"
  std::string id;
  double width = 0;                      // 0 for a centre slot
  double least = kLeastCaptionScale;     // the narrowest scale allowed
  std::size_t offset = 0;                // of the slot in the template
};

bool ParseNumber(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "fit:ID:WIDTH", "fit:ID:WIDTH:LEAST" or "centre:ID" -> the slot; nothing
// when malformed, a least scale outside kLeastCaptionScale..1 included.
std::optional<FitSlot> ParseFit(std::string_view slot) {
  FitSlot fit;
  fit.slot = std::string(slot);
  if (StartsWith(slot, kCentre)) {
    const std::string_view id = slot.substr(kCentre.size());
    if (id.empty() || !IsFieldName(id)) return std::nullopt;
    fit.id = std::string(id);
    return fit;
  }
  slot.remove_prefix(kFit.size());
  const std::size_t colon = slot.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  fit.id = std::string(slot.substr(0, colon));
  std::string_view width = slot.substr(colon + 1);
  if (const std::size_t second = width.find(':'); second != std::string_view::npos) {
    if (!ParseNumber(width.substr(second + 1), fit.least) || fit.least < kLeastCaptionScale || fit.least > 1)
      return std::nullopt;
    width = width.substr(0, second);
  }
  if (!IsFieldName(fit.id) || !ParseNumber(width, fit.width) || fit.width <= 0) return std::nullopt;
  return fit;
}

// Walks the slots of a template: for each, `visit` (offset, slot text) gives
// the replacement or nothing (with the error set).
template <class Visit>
std::optional<std::string> Substitute(std::string_view text, std::string_view label, std::string* error,
                                      Visit&& visit) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find(kOpen, at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(kClose, open + kOpen.size());
    const std::size_t lineEnd = text.find('\n', open);
    if (close == std::string_view::npos || (lineEnd != std::string_view::npos && close > lineEnd)) {
      *error = Located(label, text, open, "\"{{\" without \"}}\" on its line");
      return std::nullopt;
    }
    out.append(text.substr(at, open - at));
    const std::string_view slot = text.substr(open + kOpen.size(), close - open - kOpen.size());
    std::optional<std::string> value = visit(open, slot);
    if (!value) return std::nullopt;
    std::replace(value->begin(), value->end(), '\n', ' ');
    std::replace(value->begin(), value->end(), '\r', ' ');
    out += *value;
    at = close + kClose.size();
  }
  out.append(text.substr(at));
  return out;
}

std::optional<std::vector<FitSlot>> FitSlots(std::string_view text, std::string_view label, std::string* error) {
  std::vector<FitSlot> slots;
  const auto filled = Substitute(text, label, error, [&](std::size_t offset, std::string_view slot) -> std::optional<std::string> {
    if (!StartsWith(slot, kFit) && !StartsWith(slot, kCentre)) return std::string();
    const auto fit = ParseFit(slot);
    if (!fit) {
      *error = Located(label, text, offset,
                       "malformed {{" + std::string(slot) +
                           "}}: use {{fit:ID:WIDTH}}, {{fit:ID:WIDTH:LEAST}} (LEAST from " +
                           SvgNumber(kLeastCaptionScale) + " to 1) or {{centre:ID}}");
      return std::nullopt;
    }
    slots.push_back(*fit);
    slots.back().offset = offset;
    return std::string();
  });
  if (!filled) return std::nullopt;
  return slots;
}

// The attributes that shape a text's ink and pass from an element to the
// elements inside it.
constexpr std::string_view kInheritedTextStyle[] = {
    "font-family", "font-size",      "font-weight",     "font-style",        "font-stretch", "font-variant",
    "letter-spacing", "word-spacing", "stroke",       "stroke-width",    "stroke-linejoin", "stroke-miterlimit"};

// The text style the elements around `open` hand down, as attributes.
std::string InheritedTextStyle(const std::string& filled, std::size_t open) {
  std::map<std::string_view, std::string_view> style;  // an inner element's value replaces an outer one's
  for (const std::string_view tag : OpenElementsAt(filled, open)) {
    for (const auto& [name, value] : TagAttributes(tag)) {
      if (std::find(std::begin(kInheritedTextStyle), std::end(kInheritedTextStyle), name) !=
          std::end(kInheritedTextStyle))
        style[name] = value;
    }
  }
  std::string attributes;
  for (const auto& [name, value] : style) {
    attributes.append(" ").append(name).append("=\"").append(value).append("\"");
  }
  return attributes;
}

// The element with the id alone in a document of its own, in the text style
// it inherits, so that
// measuring it does not lay out the whole picture; the whole document when
// the element cannot be cut out (its tag ends after a nested one of the same
// name).
std::string MeasuringDocument(const std::string& filled, const std::string& id) {
  const std::size_t at = filled.find("id=\"" + id + "\"");
  const std::size_t open = at == std::string::npos ? std::string::npos : filled.rfind('<', at);
  if (open == std::string::npos) return filled;
  const std::size_t nameEnd = filled.find_first_of(" \t\r\n/>", open + 1);
  const std::size_t tagEnd = filled.find('>', at);
  if (nameEnd == std::string::npos || tagEnd == std::string::npos) return filled;
  std::size_t end = tagEnd + 1;
  if (filled[tagEnd - 1] != '/') {
    const std::string close = "</" + filled.substr(open + 1, nameEnd - open - 1) + ">";
    const std::size_t closeAt = filled.find(close, tagEnd);
    const std::size_t nested = filled.find(filled.substr(open, nameEnd - open), tagEnd);
    if (closeAt == std::string::npos || (nested != std::string::npos && nested < closeAt)) return filled;
    end = closeAt + close.size();
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4096\" height=\"1024\"><g" +
         InheritedTextStyle(filled, open) + ">" + filled.substr(open, end - open) + "</g></svg>";
}

}  // namespace

void TemplateFields::SetText(std::string name, std::string_view text) { Set(std::move(name), XmlEscape(text)); }

void TemplateFields::SetNumber(std::string name, double value) { Set(std::move(name), SvgNumber(value)); }

const std::string* TemplateFields::Find(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

int TemplateFields::CopyPrefixed(std::string_view from, std::string_view to) {
  std::vector<std::pair<std::string, std::string>> copies;
  for (const auto& [name, value] : values_)
    if (name.size() > from.size() && name.compare(0, from.size(), from) == 0)
      copies.emplace_back(std::string(to) + name.substr(from.size()), value);
  for (auto& [name, value] : copies) values_[std::move(name)] = std::move(value);
  return static_cast<int>(copies.size());
}

void TemplateFields::Merge(const TemplateFields& other) {
  for (const auto& [name, value] : other.values_) values_[name] = value;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string SvgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::optional<std::string> FillTemplate(std::string_view text, const TemplateFields& fields, std::string_view label,
                                        std::string* error, const FitScales& fits) {
  return Substitute(text, label, error, [&](std::size_t offset, std::string_view slot) -> std::optional<std::string> {
    if (StartsWith(slot, kFit) || StartsWith(slot, kCentre)) {
      const auto value = fits.find(slot);
      if (value != fits.end()) return value->second;
      return std::string(StartsWith(slot, kFit) ? "1" : "0");
    }
    if (!IsFieldName(slot)) {
      *error = Located(label, text, offset, "malformed slot {{" + std::string(slot) + "}}");
      return std::nullopt;
    }
    const std::string* value = fields.Find(slot);
    if (value == nullptr) {
      *error = Located(label, text, offset, "unknown field {{" + std::string(slot) + "}}");
      return std::nullopt;
    }
    return *value;
  });
}

std::optional<RgbaImage> RenderTemplate(std::string_view text, const TemplateFields& fields, std::string_view label,
                                        std::string* error) {
  const auto fits = FitSlots(text, label, error);
  if (!fits) return std::nullopt;
  // Filled from the template with an id on every caption, so that each can
  // be found and measured; no line moves, so messages point at the source.
  std::vector<Caption> captions;
  const std::string marked = MarkCaptions(text, &captions);
  std::optional<std::string> filled = FillTemplate(marked, fields, label, error);
  if (!filled) return std::nullopt;
  if (!fits->empty()) {
    // Measured at scale 1 and x 0, then filled again with the scale of each
    // fit slot whose element is too wide (rounded down, so that it surely
    // fits) and the start of each centred element.
    FitScales scales;
    for (const FitSlot& fit : *fits) {
      const auto measured = MeasureElements(MeasuringDocument(*filled, fit.id), {fit.id}, label, error);
      if (!measured) return std::nullopt;
      const SvgBox& ink = measured->elements.front().ink;
      const double width = ink.Width();
      if (fit.width == 0) {
        // The ink's middle on the origin: a glyph's side bearing ("¡", "J")
        // moves the ink off the text's x.
        scales[fit.slot] = SvgNumber(-(ink.left + width / 2));
      } else if (width > fit.width) {
        const double scale = std::floor(fit.width / width * 1000) / 1000;
        if (scale < fit.least) {
          *error = Located(label, text, fit.offset,
                           "caption \"" + CaptionWords(*filled, fit.id) + "\" (" + fit.id + ") is " +
                               SvgNumber(width) + " px wide and fits its " + SvgNumber(fit.width) +
                               " px only at a scale of " + SvgNumber(scale) + ", below the least " +
                               SvgNumber(fit.least) + " that still reads");
          return std::nullopt;
        }
        scales[fit.slot] = SvgNumber(scale);
      }
    }
    if (!scales.empty()) {
      filled = FillTemplate(marked, fields, label, error, scales);
      if (!filled) return std::nullopt;
    }
  }
  if (!CheckCaptions(*filled, text, captions, label, error)) return std::nullopt;
  return RenderSvg(*filled, label, error);
}
