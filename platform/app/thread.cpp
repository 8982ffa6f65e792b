#include "platform/app/thread.h"

CThread::~CThread() { CThread::Join(); }

void CThread::Prime() {
  stopEvent_.Reset();
  hasStopEvent_ = true;
  running_ = true;
  keepRunning_ = true;
}

void CThread::RunBody() {
  OnStart();
  Run();
  OnEnd();
}

int CThread::Start() {
  Join();
  // Running from the moment Start returns: a stop requested before the new
  // thread gets going is kept, because nothing on that thread sets the flags.
  Prime();
  // The handle is in place before the body runs, so the body can tell it runs
  // on its own thread.
  thread_ = std::make_unique<os::Thread>();
  if (!thread_->Start([this] { RunBody(); })) {
    thread_.reset();
    OnEnd();
    return 1;
  }
  return 0;
}

int CThread::Join() {
  RequestStop();
  if (!thread_) return 0;
  if (thread_->IsCurrent()) return 2;
  const bool joined = thread_->Join();
  thread_.reset();
  return joined ? 0 : 1;
}

int CThread::RunInPlace() {
  Prime();
  RunBody();
  return 0;
}

void CThread::RequestStop() {
  keepRunning_ = false;
  if (hasStopEvent_) stopEvent_.Set();
}

int CThread::WaitStop(std::uint32_t ms) {
  if (!hasStopEvent_) return -1;
  return stopEvent_.Wait(ms) == os::WaitResult::kSignalled ? 1 : 0;
}

void CThread::OnStart() {}

void CThread::OnEnd() {
  hasStopEvent_ = false;
  running_ = false;
}
