/*
 * Checks the transition dispatcher, its tables and chosen effects in two ways. One group draws on
 * headless surfaces, mostly with pictures whose pixels carry their own column and row, so a check
 * can tell where a drawn pixel came from as well as that it was drawn. The other group needs no
 * display: a recording target counts the pieces it is handed, notes those that reach outside the
 * picture, and logs mosaics and inversions. Effects that draw random numbers repeat only from the
 * same seed, so comparisons between two runs rely on DrawCoded reseeding before each one.
 */
#include "shell/transitions/transition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "blit/polygon/cos_table.h"
#include "display/testing/golden_image.h"
#include "shell/transitions/transition_test_support.h"

namespace {

using namespace transition_test;

TEST_F(TransitionTest, RandomTableIsTheLowBytesOfTheFirstDrawsAfterSeedingWithZero) {
  EnsureTransitionTables();
  // Seed 0: the first draws are 38, 7719, 21238, 2437, 8855.
  EXPECT_EQ(g_TransitionRandomTable[0], 38);
  // The table holds bytes, so only the remainder by 256 survives: 7719 = 30 * 256 + 39 is stored
  // as 39, and 21238 as 246.
  EXPECT_EQ(g_TransitionRandomTable[1], 7719 & 0xFF);
  EXPECT_EQ(g_TransitionRandomTable[2], 21238 & 0xFF);
  EXPECT_EQ(g_TransitionRandomTable[3], 2437 & 0xFF);
  EXPECT_EQ(g_TransitionRandomTable[4], 8855 & 0xFF);
  // The fixture has already built the table, so the call above leaves it alone; replaying the
  // generator from seed 0 must give all 256 bytes again in the same order.
  ShellSrand(0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g_TransitionRandomTable[i], ShellRand() & 0xFF) << i;
  // The table is 16.16 fixed point with 512 steps to a turn, so 65536 is a cosine of 1 and entry
  // 256, half a turn, is -1.
  EXPECT_EQ(g_CosTable[0], 65536);
  EXPECT_EQ(g_CosTable[256], -65536);
}

TEST_F(TransitionTest, MirrorPartnersFollowTheList) {
  for (int id : {5, 7, 17, 18, 19, 20, 21, 54, 55, 56, 57, 58, 59, 60, 67, 68}) {
    EXPECT_EQ(TransitionMirrorPartner(id), id);
  }
  const int pairs[][2] = {{8, 9},   {10, 11}, {22, 23}, {26, 27}, {36, 37}, {38, 39}, {40, 41}, {42, 43},
                          {44, 45}, {13, 16}, {14, 15}, {71, 72}, {73, 74}, {75, 76}, {77, 78}};
  // Starts at the 16 ids that are their own partner; each of the 15 pairs adds two, which makes
  // 46. A change to the first list must change this number too.
  int partnered = 16;
  for (const auto& pair : pairs) {
    EXPECT_EQ(TransitionMirrorPartner(pair[0]), pair[1]);
    EXPECT_EQ(TransitionMirrorPartner(pair[1]), pair[0]);
    partnered += 2;
  }
  int withPartner = 0;
  // The range runs past both ends of the effect ids, so an unlisted id that gains a partner, or an
  // id outside the table that answers one, upsets the count.
  for (int id = -2; id < 90; ++id) withPartner += TransitionMirrorPartner(id) >= 0;
  EXPECT_EQ(withPartner, partnered);
}

TEST_F(TransitionTest, ZeroAndOneShareARoutineAndFiveAndFiftySixAreTheNamedOnes) {
  EXPECT_EQ(g_TransitionEffects[0], g_TransitionEffects[1]);
  EXPECT_EQ(g_TransitionEffects[5], &TransitionRowJitter);
  EXPECT_EQ(g_TransitionEffects[56], &TransitionBlockScatter);
  for (int id = 2; id < kTransitionEffectCount; ++id) EXPECT_NE(g_TransitionEffects[id], g_TransitionEffects[0]);
}

// A column set from a predicate over the column index.
std::function<bool(int, int)> Columns(std::function<bool(int)> shown) {
  // The predicate is captured by value because the returned function outlives the parameter.
  return [shown](int x, int) { return shown(x); };
}

// Every shown pixel at its own place, and exactly the expected ones shown.
void ExpectInPlace(const Drawn& d, const std::function<bool(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < d.h; ++y) {
    for (int x = 0; x < d.w; ++x) {
      const bool shown = d.Shown(x, y);
      const bool inPlace = !shown || (CodeX(d.At(x, y)) == x && CodeY(d.At(x, y)) == y);
      // The count goes up only for a wrong pixel, since the left side is tested first. The first
      // five are reported one by one and the rest only counted, so a broken effect does not flood
      // the log.
      if ((shown != expected(x, y) || !inPlace) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << (shown ? " shown" : " empty")
                      << (inPlace ? "" : " from elsewhere");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(TransitionTest, EdgeCasesOfTheDispatcherAndTheEffects) {
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  // Each check runs in its own lambda, so a failed ASSERT leaves only that case and the later ones
  // still run. The expected places follow from the effects' arithmetic: 12 at 128 on 100 x 50 has
  // a side of 128 * 100 >> 8 = 50, hence left 50 - 25 = 25 and top 25 - 25 = 0.
  const Case cases[] = {
      {"id 83 and -1 answer 1 and draw nothing",
       [&] {
         for (int id : {83, 200, -1, -7}) {
           const Drawn d = DrawCoded(id, 128, 16, 8);
           EXPECT_EQ(d.result, 1) << id;
           EXPECT_TRUE(d.NothingShown()) << id;
         }
       }},
      {"8 at 300 runs 9 at 212",
       [&] {
         // Progress above 256 runs the partner at 512 - progress, here 512 - 300 = 212. Both runs
         // start from the same seed, so even a random dissolve must match pixel for pixel.
         const Drawn backwards = DrawCoded(8, 300, 37, 29);
         EXPECT_EQ(backwards, DrawCoded(9, 212, 37, 29));
         EXPECT_FALSE(backwards.NothingShown());
         // Shows that the effect was exchanged and not just the progress turned round.
         EXPECT_NE(backwards, DrawCoded(8, 212, 37, 29));
       }},
      {"12 at 300 draws nothing",
       [&] {
         // 12 has no mirror partner, so the way back has nothing to play, yet the answer is still
         // 0.
         const Drawn d = DrawCoded(12, 300, 37, 29);
         EXPECT_EQ(d.result, 0);
         EXPECT_TRUE(d.NothingShown());
       }},
      {"5 at 300 runs 5 at 212", [&] { EXPECT_EQ(DrawCoded(5, 300, 37, 29), DrawCoded(5, 212, 37, 29)); }},
      {"12 at 128 on 100 x 50 fills columns 25-74, rows 0-49",
       [&] { ExpectInPlace(DrawCoded(12, 128, 100, 50), Columns([](int x) { return x >= 25 && x <= 74; })); }},
      {"5 at 255 shifts no row",
       [&] { ExpectInPlace(DrawCoded(5, 255, 37, 29), [](int, int) { return true; }); }},
      {"36 at 32 shows columns 0 and 1 of every 8, at 255 all of them",
       [&] {
         // 37 columns leave a last strip of only five, so a strip cut by the picture's edge is
         // covered too.
         ExpectInPlace(DrawCoded(36, 32, 37, 29), Columns([](int x) { return (x & 7) <= 1; }));
         ExpectInPlace(DrawCoded(36, 255, 37, 29), [](int, int) { return true; });
       }},
      {"46 at 16 shows the top-left two pixels of every 4 x 4 tile",
       [&] {
         // Both sides leave a remainder of 1 by 4, so the last tiles are a single pixel wide or
         // high.
         ExpectInPlace(DrawCoded(46, 16, 37, 29), [](int x, int y) { return (y & 3) == 0 && (x & 3) <= 1; });
       }},
      {"61 at 128 turns the picture half a turn block by block",
       [&] {
         // 2 x 2 blocks at (c, r) land at (w - c, h - r); the picture sits at
         // (8, 8) of a larger target, so nothing is clipped.
         const int w = 36, h = 28;
         // The margin of 8 is needed because the turned picture reaches past its own frame: block
         // (0, 0) lands at 8 + 36 = 44, the first column right of the picture.
         const Drawn d = DrawCoded(61, 128, w, h, 8, 8, w + 16, h + 16);
         for (int r = 0; r < h; r += 2) {
           for (int c = 0; c < w; c += 2) {
             // Bit 0 of k is the column inside the block and bit 1 the row, so k = 2 is the lower
             // left pixel.
             for (int k = 0; k < 4; ++k) {
               const int tx = 8 + w - c + (k & 1), ty = 8 + h - r + (k >> 1);
               ASSERT_TRUE(d.Shown(tx, ty)) << c << "," << r;
               EXPECT_EQ(CodeX(d.At(tx, ty)), c + (k & 1));
               EXPECT_EQ(CodeY(d.At(tx, ty)), r + (k >> 1));
             }
           }
         }
       }},
      {"61 at 255 moves every block by the turn of one step at most",
       [&] {
         const int w = 64, h = 48;
         const Drawn d = DrawCoded(61, 255, w, h, 8, 8, w + 16, h + 16);
         int moved = 0;
         for (int y = 0; y < d.h; ++y) {
           for (int x = 0; x < d.w; ++x) {
             if (!d.Shown(x, y)) continue;
             // Taking away the origin 8 and the coded place leaves how far this pixel travelled.
             const int dx = x - 8 - CodeX(d.At(x, y)), dy = y - 8 - CodeY(d.At(x, y));
             // One 512th of a turn moves a place at most 32 pixels from the
             // centre by 32 * 2 * pi / 512 < 1 pixel, plus the rounding of each product.
             EXPECT_LE(std::abs(dx), 2) << x << "," << y;
             EXPECT_LE(std::abs(dy), 2) << x << "," << y;
             moved += dx != 0 || dy != 0;
           }
         }
         // Without this, an effect that already drew the picture unmoved at 255 would pass the
         // limits above.
         EXPECT_GT(moved, 0);
       }},
      {"71 on an 800-wide picture at 128: strips 0-17 open, 18-32 open 15 down to 1 column",
       [&] {
         ExpectInPlace(DrawCoded(71, 128, 800, 2), Columns([](int x) {
                         // Strips are 16 columns wide. Strip 18 opens 33 - 18 = 15 columns and
                         // strip 32 opens 1; strip 17 would give 16, a full strip, so the two
                         // conditions meet without a gap.
                         const int strip = x / 16, column = x % 16;
                         return strip <= 17 || (strip <= 32 && column < 33 - strip);
                       }));
       }},
      {"80 at 128: columns 0-49 in place, column 50 stretched to the target's right edge",
       [&] {
         const Drawn d = DrawCoded(80, 128, 100, 3, 0, 0, 800, 3);
         for (int y = 0; y < 3; ++y) {
           for (int x = 0; x < 800; ++x) {
             ASSERT_TRUE(d.Shown(x, y)) << x;
             ASSERT_EQ(CodeX(d.At(x, y)), x < 50 ? x : 50) << x;
             ASSERT_EQ(CodeY(d.At(x, y)), y);
           }
         }
       }},
  };
  for (const Case& c : cases) {
    // Names the case in any failure, since several cases report from the same lines of
    // ExpectInPlace.
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST_F(TransitionTest, EveryIdDrawsTheWholePictureAt256AndNothingAtZero) {
  const int w = 21, h = 13, x = 3, y = 2;
  auto picture = MakeSurface(w, h, false, PlaceCode);
  // PlaceCode uses bits 0 to 23, which leaves the top byte free for an alpha of 0x80.
  auto alphaPicture = MakeSurface(w, h, true, [](int px, int py) { return 0x80000000u | PlaceCode(px, py); });
  auto background = [](int px, int py) { return static_cast<std::uint32_t>(0x102030 + px + 7 * py); };
  for (int mode = 0; mode < 5; ++mode) {
    CSurface* image = mode == 2 ? alphaPicture.get() : picture.get();
    auto expected = MakeSurface(30, 20, false, background);
    const Rect whole{0, 0, w, h};
    // The reference is one direct blit of the whole picture per mode. Mode 4 draws nothing, so its
    // reference stays plain background.
    switch (mode) {
      case 0: expected->Blt(image, x, y, &whole); break;
      case 1: expected->BltKeyed(image, x, y, &whole); break;
      case 2: expected->BltSrcAlphaOpacity(image, x, y, 77, &whole); break;
      case 3: expected->DrawOpaque(image, x, y, &whole); break;
      default: break;
    }
    for (int id = 0; id < kTransitionEffectCount; ++id) {
      auto target = MakeSurface(30, 20, false, background);
      auto untouched = MakeSurface(30, 20, false, background);
      // All four lie outside the range in which something is drawn. They share one target, so a
      // stray draw by any of them shows in the single comparison after the loop.
      for (int progress : {0, -5, 512, 600}) {
        EXPECT_EQ(DrawTransition(id, target.get(), image, x, y, progress, mode, 77, nullptr), 0);
      }
      ASSERT_EQ(HashSurfaceColours(*target), HashSurfaceColours(*untouched))
          << "id " << id << " mode " << mode << " drew at progress 0";
      // Reuses the target just proved untouched, so whatever differs from the background now comes
      // from this call.
      EXPECT_EQ(DrawTransition(id, target.get(), image, x, y, 256, mode, 77, nullptr), 0);
      ASSERT_EQ(HashSurfaceColours(*target), HashSurfaceColours(*expected)) << "id " << id << " mode " << mode;
    }
  }
}

// Every pixel either kept its background or took the reference's pixel;
// answers how many took it.
int CountTaken(CSurface& target, CSurface& background, CSurface& reference) {
  int w = 0, h = 0, taken = 0;
  target.GetSize(&w, &h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t word = Word(target, x, y) & 0xFFFFFF;
      // The reference is tested first, so a pixel equal in both pictures counts as taken. The
      // count means something only where reference and background differ.
      if (word == (Word(reference, x, y) & 0xFFFFFF)) {
        ++taken;
      } else {
        EXPECT_EQ(word, Word(background, x, y) & 0xFFFFFF) << x << "," << y;
      }
    }
  }
  return taken;
}

TEST_F(TransitionTest, ModeTwoBlendsEveryPieceWithTheModeParameter) {
  auto picture = MakeSurface(40, 20, true, [](int, int) { return 0xFFFFFFFFu; });
  auto black = [](int, int) { return 0u; };
  auto background = MakeSurface(40, 20, false, black);
  auto half = MakeSurface(40, 20, false, black);
  half->BltSrcAlphaOpacity(picture.get(), 0, 0, 128);
  // Checks the reference itself before it is relied on: white at 128 of 256 over black gives about
  // 128, with room for rounding.
  EXPECT_NEAR(static_cast<int>(Word(*half, 5, 5) & 0xFF), 128, 2);

  auto target = MakeSurface(40, 20, false, black);
  // Effect 7 shows a 4 x 2 cell when 128 reaches a random byte, so about half of the 100 cells
  // appear. A cell blended twice or at another opacity would match neither picture and fail in
  // CountTaken.
  DrawTransition(7, target.get(), picture.get(), 0, 0, 128, 2, 128, nullptr);
  const int taken = CountTaken(*target, *background, *half);
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 40 * 20);
}

TEST_F(TransitionTest, CrossFadeBlendsByTheProgressNotTheModeParameter) {
  auto picture = MakeSurface(40, 20, true, [](int x, int y) { return 0xFF000000u | PlaceCode(x, y); });
  auto grey = [](int, int) { return 0x404040u; };
  auto byProgress = MakeSurface(40, 20, false, grey);
  // Progress 100 and parameter 10 are far apart on purpose, so the two references differ and the
  // hash tells which value set the opacity.
  byProgress->BltSrcAlphaOpacity(picture.get(), 0, 0, 100);
  auto byParameter = MakeSurface(40, 20, false, grey);
  byParameter->BltSrcAlphaOpacity(picture.get(), 0, 0, 10);

  auto target = MakeSurface(40, 20, false, grey);
  EXPECT_EQ(DrawTransition(54, target.get(), picture.get(), 0, 0, 100, 2, 10, nullptr), 0);
  EXPECT_EQ(HashSurfaceColours(*target), HashSurfaceColours(*byProgress));
  EXPECT_NE(HashSurfaceColours(*target), HashSurfaceColours(*byParameter));
  // The fade answers -1 for mode 4 while it is under way, but 256 draws the whole picture like
  // every other effect and answers 0.
  EXPECT_EQ(DrawTransition(54, target.get(), picture.get(), 0, 0, 100, 4, 10, nullptr), -1);
  EXPECT_EQ(DrawTransition(54, target.get(), picture.get(), 0, 0, 256, 4, 10, nullptr), 0);
}

TEST(TransitionRecording, MosaicAndInversionCoverTheDrawnAreaWithinTheClip) {
  struct Case {
    int id;
    int progress;
    const Rect* clip;
    int step;  // 0: an inversion
    Rect area;
  };
  // Only the right edge of this clip cuts: the picture covers columns 10 to 73 and rows 5 to 52,
  // so the expected area shrinks from right 74 to 30 and keeps its bottom at 53.
  const Rect clip{0, 0, 30, 100};
  const Case cases[] = {
      {69, 1, nullptr, 64, Rect{10, 5, 74, 53}},   {69, 255, nullptr, 1, Rect{10, 5, 74, 53}},
      {69, 128, nullptr, 32, Rect{10, 5, 74, 53}}, {69, 128, &clip, 32, Rect{10, 5, 30, 53}},
      {70, 128, nullptr, 0, Rect{10, 5, 74, 53}},  {70, 7, &clip, 0, Rect{10, 5, 30, 53}},
  };
  for (const Case& c : cases) {
    RecordingTarget target(100, 80);
    SizedPicture picture(64, 48);
    target.pictureW = 64, target.pictureH = 48;
    DrawTransition(c.id, &target, &picture, 10, 5, c.progress, 0, 0, c.clip);
    // The picture itself must go down as a single blit; mosaics and inversions are logged apart
    // and do not add to this count.
    EXPECT_EQ(target.pieces, 1) << c.id << " at " << c.progress;
    if (c.step != 0) {
      ASSERT_EQ(target.mosaics.size(), 1u);
      EXPECT_EQ(target.mosaics[0].first, c.step) << "progress " << c.progress;
      EXPECT_EQ(target.mosaics[0].second, c.area);
    } else {
      ASSERT_EQ(target.inversions.size(), 1u);
      EXPECT_EQ(target.inversions[0], c.area);
    }
  }
}

TEST(TransitionRecording, NoPieceEverReadsOutsideThePicture) {
  // The first two sizes are smaller than a 4 x 2 dissolve cell, and 37 x 29 leaves partial blocks
  // at the right and bottom.
  const int sizes[][2] = {{1, 1}, {3, 2}, {37, 29}, {64, 48}};
  for (const auto& size : sizes) {
    for (int id = 0; id < kTransitionEffectCount; ++id) {
      RecordingTarget target(90, 70);
      SizedPicture picture(size[0], size[1]);
      // Every piece's source is compared with this size; left at 0, each draw would be noted as a
      // fault.
      target.pictureW = size[0], target.pictureH = size[1];
      for (int progress = 1; progress <= 256; ++progress) {
        // Gives each progress its own fixed random draws, so a failure can be repeated.
        ShellSrand(static_cast<std::uint32_t>(progress));
        DrawTransition(id, &target, &picture, 5, -3, progress, 1, 0, nullptr);
      }
      // The message is built only when the check fails, so front() is never called on an empty
      // list.
      EXPECT_TRUE(target.faults.empty()) << "id " << id << " on " << size[0] << "x" << size[1] << ": "
                                         << target.faults.front();
    }
  }
}

TEST(TransitionRecording, TornWipeNearItsEndReadsNoRowBelowThePicture) {
  // At 240 the solid part is 240 * 48 >> 8 = 45 rows high, so only three of the six torn rows
  // still fit; at 255 it is 47 and one fits.
  for (int progress = 240; progress < 256; ++progress) {
    for (int id : {22, 23}) {
      RecordingTarget target(64, 48);
      SizedPicture picture(64, 48);
      target.pictureW = 64, target.pictureH = 48;
      DrawTransition(id, &target, &picture, 0, 0, progress, 0, 0, nullptr);
      EXPECT_TRUE(target.faults.empty()) << id << " at " << progress;
      // A wipe that drew nothing would have no faults either.
      EXPECT_GT(target.pieces, 0);
    }
  }
}

TEST(TransitionRecording, AnEmptyPictureDrawsNothing) {
  for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    for (int id = 0; id < kTransitionEffectCount; ++id) {
      // 256 is included because the whole picture must also be skipped when either side is 0.
      for (int progress : {1, 128, 255, 256}) {
        RecordingTarget target(40, 40);
        SizedPicture picture(size.first, size.second);
        EXPECT_EQ(DrawTransition(id, &target, &picture, 0, 0, progress, 0, 0, nullptr), 0);
        EXPECT_EQ(target.pieces, 0) << "id " << id;
        // These are recorded apart from pieces, so a count of 0 pieces does not rule them out.
        EXPECT_TRUE(target.mosaics.empty() && target.inversions.empty()) << "id " << id;
      }
    }
  }
}

}  // namespace
