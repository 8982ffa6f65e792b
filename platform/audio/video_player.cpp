/*
 * Plays a movie file through a stream that the host supplies and works out where each frame lands
 * on the screen. Constructing a player makes its stream, surface and image from the shared host.
 * Open ties them together, and each presented frame then passes through NextFrame, which updates
 * the stream and turns the draw settings into a plan. Stop and Resume share a depth count and a
 * saved time. The proxy falls back to the null player when no stream was made.
 */
#include "platform/audio/video_player.h"

#include <algorithm>

#include "platform/audio/sound_mixer.h"
#include "platform/files/paths.h"

namespace {

// Stream times are 100 ns units.
constexpr std::int64_t kTimeUnitsPerMs = 10000;

VideoHost& Host() {
  static VideoHost host;
  return host;
}

bool g_videoStreamAvailable = false;

// An empty factory yields null here, because calling an empty std::function would throw.
template <class T>
std::unique_ptr<T> Make(const std::function<std::unique_ptr<T>()>& make) {
  return make ? make() : nullptr;
}

}  // namespace

void SetVideoHost(VideoHost host) { Host() = std::move(host); }

bool IsVideoStreamAvailable() { return g_videoStreamAvailable; }

VideoDrawPlan PlanVideoDraw(const VideoDrawRequest& s) {
  VideoDrawPlan plan;
  const std::int32_t w = s.videoWidth;
  const std::int32_t h = s.videoHeight;
  if (s.stretch) {
    std::int32_t width = s.areaWidth;
    std::int32_t height = s.areaHeight;
    if (s.keepAspect && h > 0 && w > 0) {
      // The width that fills the area's height: 320x160 in 800x600 gives 1200, too wide, so the
      // height becomes 800 * 160 / 320 = 400. A 200x400 video gives 300, which fits. The 64-bit
      // product keeps the multiplication from overflowing.
      const double aspectWidth = static_cast<double>(w) / h * s.areaHeight;
      if (aspectWidth > s.areaWidth) {
        height = static_cast<std::int32_t>(std::int64_t{s.areaWidth} * h / w);
      } else {
        width = static_cast<std::int32_t>(aspectWidth);
      }
    }
    const std::int32_t dx = s.centre ? (s.areaWidth - width) / 2 : 0;
    const std::int32_t dy = s.centre ? (s.areaHeight - height) / 2 : 0;
    plan.from = {0, 0, w, h};
    plan.to = {s.x + dx, s.y + dy, width, height};
    plan.stretch = true;
  } else if (s.areaWidth >= w && s.areaHeight >= h) {
    const std::int32_t dx = s.centre ? (s.areaWidth - w) / 2 : 0;
    const std::int32_t dy = s.centre ? (s.areaHeight - h) / 2 : 0;
    plan.from = {0, 0, w, h};
    plan.to = {s.x + dx, s.y + dy, w, h};
  } else {
    // Too large in at least one direction: the top-left part is shown unscaled and centring is
    // ignored. An area of 0 gives an empty plan.
    const std::int32_t width = std::min(w, s.areaWidth);
    const std::int32_t height = std::min(h, s.areaHeight);
    plan.from = {0, 0, width, height};
    plan.to = {s.x, s.y, width, height};
  }
  return plan;
}

std::int32_t CNullMediaPlayer::GetVolume() { return kVolumeMin; }

// ---- Video player -----------------------------------------------------------------

CVideoPlayer::CVideoPlayer()
    : frameSurface_(Make(Host().makeSurface)), frameImage_(Make(Host().makeImage)), stream_(Make(Host().makeStream)) {
  // Rewritten by each player constructed, so the proxy must read it right after making its own.
  g_videoStreamAvailable = stream_ != nullptr;
}

CVideoPlayer::~CVideoPlayer() { Close(); }

int CVideoPlayer::Open(std::string_view name) {
  if (name.empty()) return -1;
  // An empty name returns before this and leaves the current movie open; any other name closes it,
  // even if the new file then fails to open.
  Close();
  path_ = NormalizePath(name);
  if (!stream_) return -1;
  if (!stream_->OpenFile(path_)) {
    Close();
    return -1;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  stream_->GetVideoSize(&width, &height);
  // The order matters: the surface must exist before the stream is attached to it. If any step
  // fails, the file still opens, but without a picture.
  const bool canShow = width > 0 && height > 0 && frameSurface_ && frameImage_ && frameSurface_->Create(width, height) == 0 &&
                       stream_->AttachSurface(*frameSurface_, width, height) && frameImage_->Create(width, height) == 0;
  hasVideo_ = canShow;
  visible_ = canShow ? 1 : 0;
  videoWidth_ = canShow ? width : 0;
  videoHeight_ = canShow ? height : 0;
  hasAudio_ = stream_->HasAudio();
  opened_ = true;
  return 0;
}

int CVideoPlayer::Close() {
  // Must come before opened_ is cleared, since Stop does nothing to a stream that no longer counts
  // as open.
  Stop();
  visible_ = 0;
  if (opened_) stream_->Close();
  opened_ = hasVideo_ = hasAudio_ = false;
  return 0;
}

int CVideoPlayer::Play() {
  if (!IsOpen()) return -1;
  Stop();
  stream_->Seek(0);
  stream_->SetRunning(true);
  // Stop may just have raised the depth; a fresh start drops all pauses still owed.
  pauseDepth_ = 0;
  return 0;
}

int CVideoPlayer::Stop() {
  // A repeated stop still returns -1, but it is counted, so after two stops the first Resume only
  // lowers the depth from 2 to 1.
  if (pauseDepth_ > 0) ++pauseDepth_;
  if (!IsPlaying()) return -1;
  pauseDepth_ = 1;
  savedTime_ = stream_->GetTime();
  stream_->SetRunning(false);
  return 0;
}

int CVideoPlayer::Resume() {
  if (pauseDepth_ == 0) return 0;
  if (--pauseDepth_ != 0) return 0;
  if (!IsOpen() || stream_->IsRunning()) return 0;
  Stop();
  // Returns to the time saved by Stop or Seek, wherever the stream stands now.
  stream_->Seek(savedTime_);
  stream_->SetRunning(true);
  pauseDepth_ = 0;
  return 0;
}

bool CVideoPlayer::IsPlaying() { return IsOpen() && stream_->IsRunning(); }

int CVideoPlayer::SetLoop(bool loop) {
  if (loop == loop_) return 1;
  loop_ = loop;
  return 0;
}

std::int32_t CVideoPlayer::GetPosition() {
  if (!IsOpen()) return -1;
  return static_cast<std::int32_t>(stream_->GetTime() / kTimeUnitsPerMs);
}

int CVideoPlayer::Seek(std::int32_t ms) {
  if (!IsOpen()) return -1;
  const bool wasRunning = stream_->IsRunning();
  stream_->SetRunning(false);
  stream_->Seek(std::int64_t{ms} * kTimeUnitsPerMs);
  // Saves the time the stream reports after the move, so a later Resume continues from the new
  // place instead of the old one. The pause depth is left alone.
  savedTime_ = stream_->GetTime();
  stream_->SetRunning(wasRunning);
  return 0;
}

std::int32_t CVideoPlayer::GetLength() {
  if (!IsOpen()) return -1;
  return static_cast<std::int32_t>(stream_->GetDuration() / kTimeUnitsPerMs);
}

int CVideoPlayer::SetVolume(std::int32_t volume) {
  if (!IsOpen() || !hasAudio_) return -1;
  const int result = stream_->PutVolume(volume);
  if (result == 0) volume_ = volume;
  return result;
}

std::int32_t CVideoPlayer::GetVolume() {
  std::int32_t volume = 0;
  if (!IsOpen() || !hasAudio_ || stream_->GetVolume(&volume) != 0) return -1;
  return volume;
}

void CVideoPlayer::SetDrawPosition(std::int32_t x, std::int32_t y) {
  x_ = x;
  y_ = y;
}

void CVideoPlayer::SetDrawArea(std::int32_t width, std::int32_t height, bool stretch) {
  if (width > 0) drawWidth_ = width;
  if (height > 0) drawHeight_ = height;
  stretch_ = stretch;
}

CVideoSurface* CVideoPlayer::GetFrameSurface() {
  if (!hasVideo_) return nullptr;
  // Fetching the surface also renders the frame due now, and stops the movie at its end.
  if (IsPlaying() && stream_->Update() == VideoUpdate::kEnd) Stop();
  return frameSurface_.get();
}

CVideoImage* CVideoPlayer::GetFrameImage() {
  if (!hasVideo_) return nullptr;
  if (!IsPlaying()) return frameImage_.get();
  // At the end nothing is copied, so the image keeps the last frame put into it.
  if (stream_->Update() == VideoUpdate::kEnd) {
    Stop();
  } else {
    frameSurface_->CopyToImage32(*frameImage_);
  }
  return frameImage_.get();
}

VideoDrawRequest CVideoPlayer::DrawRequest() const {
  return {videoWidth_, videoHeight_, drawWidth_, drawHeight_, x_, y_, stretch_, keepAspect_ != 0, centre_ != 0};
}

VideoDrawPlan CVideoPlayer::NextFrame() {
  // Tested before the update, so a hidden movie is neither rendered nor stopped at its end from
  // here.
  if (!hasVideo_ || visible_ == 0) return {};
  if (stream_->Update() == VideoUpdate::kEnd) {
    Stop();
    return {};
  }
  return PlanVideoDraw(DrawRequest());
}

void CVideoPlayer::OnDisplay(CVideoDrawTarget& target) {
  const VideoDrawPlan plan = NextFrame();
  if (plan.IsEmpty()) return;
  target.DrawSurface(*frameSurface_, plan.from, plan.to, plan.stretch);
}

void CVideoPlayer::OnScreen(CVideoDrawTarget& target) {
  const VideoDrawPlan plan = NextFrame();
  if (plan.IsEmpty()) return;
  // NextFrame has just rendered into the surface, so the copy has to follow it.
  frameSurface_->CopyToImage32(*frameImage_);
  target.DrawImage(*frameImage_, plan.from, plan.to);
}

// ---- Proxy ------------------------------------------------------------------------

CMediaProxy::CMediaProxy() : player_(std::make_unique<CVideoPlayer>()) {
  // The video player has to be built first, because its constructor is what finds out whether the
  // host has a stream.
  if (!IsVideoStreamAvailable()) player_ = std::make_unique<CNullMediaPlayer>();
}
