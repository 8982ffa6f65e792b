/*
 * Picks out the template texts whose content shows data and checks, once the template is filled,
 * that the ink of each stays inside its box. MarkCaptions works on the unfilled template and notes
 * an id, a box name and an offset for each such text; CheckCaptions then takes the filled
 * document, the template as written and that same list. The id ties the two stages together,
 * because filling fields moves offsets; the offset serves only to find the line in the template.
 * Ink and boxes come back from MeasureElements by position, so the order of asking and the order
 * of reading must agree.
 */
#include "tools/gen_assets/svg_captions.h"

#include <cmath>

#include "tools/gen_assets/svg_markup.h"
#include "tools/gen_assets/svg_render.h"

namespace {

constexpr std::string_view kTextOpen = "<text";
constexpr std::string_view kTextClose = "</text>";
constexpr std::string_view kBoxAttribute = "data-box";
// The ids the check gives: "caption-" and the start tag's offset.
constexpr std::string_view kGivenIdPrefix = "caption-";

// A field slot other than a fit or centre slot: the text shows data.
bool ShowsField(std::string_view content) {
  // The search resumes just past the braces, not past the slot, so content such as
  // "{{fit:a:9}}{{word}}" fails the test on its first slot and passes on its second.
  for (std::size_t at = content.find("{{"); at != std::string_view::npos; at = content.find("{{", at + 2)) {
    const std::string_view slot = content.substr(at + 2);
    // substr cuts its count at the end of the text, so a slot shorter than a prefix compares
    // unequal and counts as a field.
    if (slot.substr(0, 4) != "fit:" && slot.substr(0, 7) != "centre:") return true;
  }
  return false;
}

// Whole pixels, rounded up: what a reader counts as cut off.
std::string Pixels(double value) { return std::to_string(static_cast<long>(std::ceil(value - 1e-6))) + " px"; }

// Each side is rounded up by itself: ink of 109.2 by 14.5 reads "110 px x 15 px".
std::string BoxSize(const SvgBox& box) { return Pixels(box.Width()) + " x " + Pixels(box.Height()); }

// "by 22 px: 11 px on the left, 11 px on the right"; empty when it fits.
std::string Overflow(const SvgBox& ink, const SvgBox& box) {
  struct Side {
    double past;
    const char* where;
  };
  // A positive distance means the ink stands outside on that side, a negative one that there is
  // room left. With a box ending at 112 and ink ending at 119.6, the right side is past by 7.6.
  const Side sides[] = {{box.left - ink.left, "on the left"},
                        {ink.right - box.right, "on the right"},
                        {box.top - ink.top, "at the top"},
                        {ink.bottom - box.bottom, "at the bottom"}};
  double total = 0;
  std::string parts;
  for (const Side& side : sides) {
    // A side within the slack is left out of both the list and the total; exactly 0.5 still
    // passes.
    if (side.past <= kCaptionSlackPx) continue;
    total += side.past;
    parts += (parts.empty() ? "" : ", ") + Pixels(side.past) + " " + side.where;
  }
  // The total is rounded after adding, so it can be less than the sum of the parts shown: 1.2 on
  // the left and 1.2 on the right give "by 3 px: 2 px on the left, 2 px on the right".
  return parts.empty() ? std::string() : "by " + Pixels(total) + ": " + parts;
}

// Ink that shows in the picture: hidden texts, empty words and texts wholly
// outside the view (a strip's cells past its count) show nothing.
bool Drawn(const SvgBox& ink, const SvgBox& picture) {
  // A text partly in view still counts as drawn and is checked; one that reaches into the view by
  // no more than the slack does not.
  return ink.Width() > 0 && ink.Height() > 0 && ink.right > picture.left + kCaptionSlackPx &&
         ink.left < picture.right - kCaptionSlackPx && ink.bottom > picture.top + kCaptionSlackPx &&
         ink.top < picture.bottom - kCaptionSlackPx;
}

}  // namespace

std::string CaptionWords(std::string_view filled, const std::string& id) {
  const std::size_t at = filled.find("id=\"" + id + "\"");
  if (at == std::string_view::npos) return {};
  const std::size_t start = TagEnd(filled, filled.rfind('<', at));
  const std::size_t end = filled.find(kTextClose, start);
  // Testing both here is enough, since a search that starts at npos finds nothing and gives npos
  // too.
  if (start == std::string_view::npos || end == std::string_view::npos) return {};
  return ReadableText(filled.substr(start, end - start));
}

std::string MarkCaptions(std::string_view text, std::vector<Caption>* captions) {
  std::string marked;
  // Everything in text before this offset is already in marked. Offsets always refer to text, so
  // insertions into marked never disturb the scan.
  std::size_t copied = 0;
  for (std::size_t open = text.find(kTextOpen); open != std::string_view::npos; open = text.find(kTextOpen, open + 1)) {
    const std::size_t nameEnd = open + kTextOpen.size();
    if (nameEnd >= text.size() || (text[nameEnd] != ' ' && text[nameEnd] != '\n' && text[nameEnd] != '\t' &&
                                   text[nameEnd] != '>')) {
      continue;  // <textPath> or another name
    }
    const std::size_t tagEnd = TagEnd(text, open);
    // A self-closing text has no content to show, and looking for its end would run on into a
    // later text.
    if (tagEnd == std::string_view::npos || text[tagEnd - 2] == '/') continue;
    const std::size_t close = text.find(kTextClose, tagEnd);
    if (close == std::string_view::npos || !ShowsField(text.substr(tagEnd, close - tagEnd))) continue;
    const std::string_view tag = text.substr(open, tagEnd - open);
    Caption caption;
    caption.offset = open;
    // A missing data-box and an empty one both end up as the empty name, which means the picture.
    caption.box = std::string(TagAttribute(tag, kBoxAttribute).value_or(""));
    if (const auto id = TagAttribute(tag, "id")) {
      caption.id = std::string(*id);
    } else {
      // No two start tags share an offset, so given ids differ from one another: a text at offset
      // 57 becomes "caption-57".
      caption.id = std::string(kGivenIdPrefix) + std::to_string(open);
      marked.append(text.substr(copied, nameEnd - copied));
      marked += " id=\"" + caption.id + "\"";
      copied = nameEnd;
    }
    captions->push_back(std::move(caption));
  }
  marked.append(text.substr(copied));
  return marked;
}

bool CheckCaptions(std::string_view filled, std::string_view templateText, const std::vector<Caption>& captions,
                   std::string_view label, std::string* error) {
  if (captions.empty()) return true;
  auto where = [&](const Caption& caption) {
    return std::string(label) + ":" + std::to_string(LineAt(templateText, caption.offset)) + ": ";
  };
  // Captions first, then the boxes of those that name one, repeats kept. Captions a (box p), b (no
  // box) and c (box p) ask for a, b, c, p, p, so the boxes begin at index 3.
  std::vector<std::string> ids;
  for (const Caption& caption : captions) ids.push_back(caption.id);
  for (const Caption& caption : captions) {
    if (!caption.box.empty()) ids.push_back(caption.box);
  }
  std::string failures;
  auto fail = [&](const std::string& line) { failures += (failures.empty() ? "" : "\n") + line; };
  std::string measureError;
  const auto geometry = MeasureElements(filled, ids, label, &measureError);
  if (!geometry) {
    // Only a box can be missing: every caption is an element of the document.
    for (const Caption& caption : captions) {
      // Measuring stops at the first id it cannot find, so each caption is looked at here to
      // report all the missing boxes at once. If none is missing, the failure had another cause
      // and its own message is passed on.
      if (!caption.box.empty() && filled.find("id=\"" + caption.box + "\"") == std::string_view::npos)
        fail(where(caption) + "data-box=\"" + caption.box + "\" names no element of the picture");
    }
    *error = failures.empty() ? measureError : failures;
    return false;
  }
  const SvgBox picture{0, 0, static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
  std::size_t nextBox = captions.size();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const Caption& caption = captions[i];
    const SvgBox& ink = geometry->elements[i].ink;
    // The box index must advance before any of the skips below; otherwise a hidden caption would
    // leave its box to the next one.
    const SvgBox box = caption.box.empty() ? picture : geometry->elements[nextBox++].outline;
    if (!Drawn(ink, picture)) continue;
    // Only a named box can end up here, as the picture is at least one pixel each way.
    if (box.Width() <= 0 || box.Height() <= 0) {
      fail(where(caption) + "data-box=\"" + caption.box + "\" names an element without an outline (another of its id?)");
      continue;
    }
    const std::string overflow = Overflow(ink, box);
    if (overflow.empty()) continue;
    const std::string boxName = caption.box.empty() ? "the picture" : "\"" + caption.box + "\"";
    fail(where(caption) + "caption \"" + CaptionWords(filled, caption.id) + "\" overflows its box (" + boxName + ", " +
         BoxSize(box) + ") " + overflow + " (its ink is " + BoxSize(ink) + ")");
  }
  if (failures.empty()) return true;
  *error = failures;
  return false;
}
