/*
 * Checks the dispatcher slots behind the Run functions: an empty slot answers kBlitUnsupported,
 * and an entered function gets the caller's arguments and its result comes back.
 */
#include "blit/core/operations.h"

#include <gtest/gtest.h>

namespace {

int AnswerSeven(const BlitArgs& args) { return args.values[0] == 3 ? 7 : 0; }

TEST(Operations, MissingFamiliesAnswerUnsupported) {
  BlitArgs args;
  EXPECT_EQ(RunBlitOperation(BlitOp::AddKeyedAlpha, args), kBlitUnsupported);
  EXPECT_EQ(RunFillOperation(FillOp::Mosaic, FillArgs{}), kBlitUnsupported);
  EXPECT_EQ(RunPolygonOperation(PolygonOp::QuadAlpha, PolygonArgs{}), kBlitUnsupported);
}

TEST(Operations, EnteredDispatchersAreCalled) {
  SetBlitOperation(BlitOp::BlendPattern, AnswerSeven);
  BlitArgs args;
  args.values[0] = 3;
  EXPECT_EQ(RunBlitOperation(BlitOp::BlendPattern, args), 7);
  // The entry outlasts this call, so it is cleared again; null must restore the unsupported
  // answer.
  SetBlitOperation(BlitOp::BlendPattern, nullptr);
  EXPECT_EQ(RunBlitOperation(BlitOp::BlendPattern, args), kBlitUnsupported);
}

}  // namespace
