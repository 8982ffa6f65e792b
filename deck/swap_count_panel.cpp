/*
 * Keeps a signed count and shows its sign as plates that slide at the screen's right edge. Add and
 * Sub bound the count and, when its sign changes, call Change, which swaps the roles of two
 * off-screen surfaces, has Compose fill both and restarts the slide counter. Update picks the
 * number's cell and Draw turns the counter into plate positions, so the count, the two surface
 * indices and the counter are the state they share. Time is counted in Draw calls.
 */
#include "deck/swap_count_panel.h"

#include <algorithm>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"

namespace {

constexpr const char* kLayout = "deck_c/kaban_swap.txt";
constexpr const char* kNumberFont = "deck_c/font.txt";
constexpr int kScreenWidth = 800;

// The eased share (16.16) of a slide that started `frames` ago: 0 at the
// start, 1.0 after kSlideFrames.
int SlideShare(int frames) {
  // Maps the frames to 0..128, a quarter turn. Negative input gives 0, which is what holds the new
  // plate back during its delay. For 5 frames f is 64 and the share about 0.707.
  const int f = std::min(std::max(frames, 0) * 128 / CSwapCountPanel::kSlideFrames, 128);
  return SinOfAngle(f);
}

bool HasPixels(CSurface& surface) { return PictureSize(&surface).width > 0; }

}  // namespace

CSwapCountPanel::CSwapCountPanel() : CTask(TASK_GROUP_SCREEN) {
  BuildCosTable();
  m_images.LoadFromDataFolder(kLayout);
  const Size plate = PictureSize(TablePicture(m_images, kInZero));
  // Without a zero plate the surfaces stay empty, and HasPixels then skips them in Compose and
  // Draw.
  if (plate.width > 0 && plate.height > 0) {
    for (CSurface& surface : m_surfaces) surface.Create(plate.width, plate.height, false);
  }
  // The panel draws its number itself.
  m_label.SetAlive(false);
  if (CImageTable* font = NumberFontTable(); font != nullptr && font->GetCount() == 0) {
    LoadNumberFont(m_label, kNumberFont);
  }
  m_label.SetFontImage(kDigitsImage, kDigitsCellWidth);
  m_label.SetPosition(kLabelX, kLabelY);
}

void CSwapCountPanel::Add(int n) {
  const int next = m_count + n;
  // A step past the limit is refused whole, not cut short: 14 + 3 stays 14, and the previous count
  // stays too.
  if (next > kLimit || next < -kLimit) return;
  // From zero or below to zero or above: the pictures turn over.
  if (m_count <= 0 && next >= 0) Change(next == 0 ? kInZero : kInPositive, m_count == 0 ? kOutZero : kOutNegative);
  m_previousCount = m_count;
  m_count = next;
}

void CSwapCountPanel::Sub(int n) {
  const int next = m_count - n;
  if (next > kLimit || next < -kLimit) return;
  // From zero or above to zero or below.
  if (m_count >= 0 && next <= 0) Change(next == 0 ? kInZero : kInNegative, m_count == 0 ? kOutZero : kOutPositive);
  m_previousCount = m_count;
  m_count = next;
}

void CSwapCountPanel::Change(int inPicture, int outPicture) {
  // The surface shown last becomes the outgoing one. Both are then painted anew, since a plate has
  // different pictures for coming in and going out.
  m_old = m_new;
  m_new = 1 - m_new;
  Compose(m_new, inPicture);
  Compose(m_old, outPicture);
  m_slide = 0;
}

void CSwapCountPanel::Compose(int surface, int picture) {
  // Recorded even when nothing can be painted, so SurfacePicture still answers.
  m_pictures[static_cast<std::size_t>(surface)] = picture;
  CSurface& target = m_surfaces[static_cast<std::size_t>(surface)];
  if (CImage* source = TablePicture(m_images, picture); source != nullptr && HasPixels(target)) {
    target.Blt(source, 0, 0);
  }
}

int CSwapCountPanel::OldPlateX(int slide, int w) { return kScreenWidth - w + ((SlideShare(slide) * w) >> 16); }

int CSwapCountPanel::NewPlateX(int slide, int w) {
  // With w = 112, slide 20 is 5 frames into the movement: 800 - 79 = 721. Up to slide 15 the plate
  // stays at 800, out of sight.
  return kScreenWidth - ((SlideShare(slide - kNewPlateDelay) * w) >> 16);
}

int CSwapCountPanel::CountCell(int count) { return count == 0 ? kZeroCell : std::abs(count) - 1; }

void CSwapCountPanel::Update() { m_label.SetDigit(CountCell(m_count)); }

void CSwapCountPanel::Draw(CImage* target) {
  if (target != nullptr) {
    const int shown = m_count > 0 ? kInPositive : m_count < 0 ? kInNegative : kInZero;
    const int w = PictureSize(TablePicture(m_images, shown)).width;
    for (CSurface& surface : m_surfaces) {
      if (HasPixels(surface)) surface.SetColorKeyAt(0, 0);
    }
    CSurface& oldPlate = m_surfaces[static_cast<std::size_t>(m_old)];
    CSurface& newPlate = m_surfaces[static_cast<std::size_t>(m_new)];
    // Going from 0 to 1 draws the new plate alone, going from 3 to 0 the old one alone.
    if (m_previousCount != 0 && HasPixels(oldPlate)) target->BltKeyed(&oldPlate, OldPlateX(m_slide, w), kPlateY);
    if (m_count != 0 && HasPixels(newPlate)) target->BltKeyed(&newPlate, NewPlateX(m_slide, w), kPlateY);

    struct Fixed {
      int picture, x, y;
      bool keyed;
    };
    constexpr Fixed kFixed[] = {{kWindowCap, 746, 313, false},
                                {kCaption, 688, 318, false},
                                {kLegend, 688, 480, false},
                                {kWindowFrame, 743, 318, true}};
    for (const Fixed& f : kFixed) {
      CImage* picture = TablePicture(m_images, f.picture);
      if (picture == nullptr) continue;
      if (f.keyed) {
        target->BltKeyed(picture, f.x, f.y);
      } else {
        target->DrawOpaque(picture, f.x, f.y);
      }
    }
    // The number stands in the window at every count, 0 included.
    m_label.SetPosition(kLabelX, kLabelY);
    m_label.Draw(target);
  }
  // Advanced after drawing, so the first frame after a change shows slide 0.
  m_slide = std::min(m_slide + 1, kSlideEnd);
}
