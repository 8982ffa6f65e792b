/*
 * Checks that image creation depends on the calling thread's display, and that a clone has the
 * original's pixels but not its alpha.
 */
#include "display/image_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "blit/core/operations.h"
#include "blit/testbench/reference_ops.h"
#include "display/headless_display.h"

namespace {

TEST(CreateImage, FollowsTheThreadsScreen) {
  EXPECT_EQ(CreateImage(), nullptr);
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(32, 32, PF_RGB565), 0);
  std::unique_ptr<CImage> image = CreateImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetKind(), IMAGE_KIND_SURFACE);
  // Starts as true so that the expectation below holds only if the other thread ran and got null.
  bool otherThreadGotOne = true;
  std::thread([&] { otherThreadGotOne = CreateImage() != nullptr; }).join();
  EXPECT_FALSE(otherThreadGotOne);
}

TEST(Clone, CopiesPixelsWithoutAlpha) {
  blittest::InstallReferenceBlitters();
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(32, 32, PF_RGB565), 0);
  CSurface original;
  ASSERT_EQ(original.Create(3, 2, true), 0);
  const std::uint32_t red = 0x000FF800;
  // With alpha a pixel takes 4 bytes here, so 4 * 2 is the byte offset of x = 2 in row 1, the
  // pixel read back from the clone below.
  std::memcpy(original.GetPixelBuffer().Row(1) + 4 * 2, &red, 4);

  ImageHandle copy = Clone(original);
  ASSERT_TRUE(copy);
  auto* surface = static_cast<CSurface*>(copy.get());
  EXPECT_EQ(surface->GetFormat(), PF_RGB565);
  EXPECT_FALSE(surface->HasAlpha());
  EXPECT_EQ(surface->GetPixel(2, 1), 0x000000F8u);
  EXPECT_EQ(surface->GetColorKeyNative(), 0u);  // its own key: the top-left pixel
  // Sets both operations back to null so that they do not carry over into later tests.
  SetBlitOperation(BlitOp::Blt, nullptr);
  SetFillOperation(FillOp::Clear, nullptr);
}

}  // namespace
