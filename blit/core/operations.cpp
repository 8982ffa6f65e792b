/*
 * Keeps one function pointer per operation in three tables, one for each kind of operation, which
 * the setters fill and a shared template reads to run them. A second entry for an operation
 * replaces the first.
 */
#include "blit/core/operations.h"

namespace {

// Static storage starts these as null, which stands for an operation not entered.
BlitFn g_BlitOps[static_cast<int>(BlitOp::Count)];
FillFn g_FillOps[static_cast<int>(FillOp::Count)];
PolygonFn g_PolygonOps[static_cast<int>(PolygonOp::Count)];

template <class Fn, class Op, class Args>
int Run(Fn* table, Op op, const Args& args) {
  // The operation is used as the index unchecked, so it must lie below Count.
  Fn fn = table[static_cast<int>(op)];
  return fn ? fn(args) : kBlitUnsupported;
}

}  // namespace

void SetBlitOperation(BlitOp op, BlitFn fn) { g_BlitOps[static_cast<int>(op)] = fn; }
void SetFillOperation(FillOp op, FillFn fn) { g_FillOps[static_cast<int>(op)] = fn; }
void SetPolygonOperation(PolygonOp op, PolygonFn fn) { g_PolygonOps[static_cast<int>(op)] = fn; }

BlitFn GetBlitOperation(BlitOp op) { return g_BlitOps[static_cast<int>(op)]; }
FillFn GetFillOperation(FillOp op) { return g_FillOps[static_cast<int>(op)]; }
PolygonFn GetPolygonOperation(PolygonOp op) { return g_PolygonOps[static_cast<int>(op)]; }

int RunBlitOperation(BlitOp op, const BlitArgs& args) { return Run(g_BlitOps, op, args); }
int RunFillOperation(FillOp op, const FillArgs& args) { return Run(g_FillOps, op, args); }
int RunPolygonOperation(PolygonOp op, const PolygonArgs& args) { return Run(g_PolygonOps, op, args); }
