// Players of moving pictures: the video media-player interface, the null
// player, the video player over the host's multimedia stream, and the proxy
// that the movie scene holds, which chooses between the last two.
//
// The host has no multimedia stream today: the stream factory makes none, so
// the proxy holds the null player, which opens everything and plays nothing.
// The video player draws through the small interfaces below, which the
// display's surfaces and images provide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/media_player.h"

class CVideoImage;
class CVideoSurface;

class CVideoMediaPlayer : public CMediaPlayer {
 public:
  // Top-left corner of the picture on the screen.
  virtual void SetDrawPosition(std::int32_t x, std::int32_t y) = 0;
  // The byte that switches drawing on or off; null when there is none.
  virtual std::uint8_t* VisibleFlag() = 0;
  virtual CVideoSurface* GetFrameSurface() = 0;
  virtual CVideoImage* GetFrameImage() = 0;
  // A width or height of 0 keeps the one set before; stretch is always taken.
  virtual void SetDrawArea(std::int32_t width, std::int32_t height, bool stretch) = 0;
  virtual std::uint8_t* KeepAspectFlag() = 0;
  virtual std::uint8_t* CentreFlag() = 0;
  virtual bool HasAudio() = 0;
  virtual bool HasVideo() = 0;
};

// ---- What the video player draws with ------------------------------------------

// The 32-bit image a frame is copied into.
class CVideoImage {
 public:
  virtual ~CVideoImage() = default;
  // 0 when the pixels were made.
  virtual int Create(std::int32_t width, std::int32_t height) = 0;
};

// A surface of the display's pixel format, in system memory, that the stream
// renders frames into.
class CVideoSurface {
 public:
  virtual ~CVideoSurface() = default;
  virtual int Create(std::int32_t width, std::int32_t height) = 0;
  // Copies the whole surface into the image, converting from the surface's
  // pixel format.
  virtual int CopyToImage32(CVideoImage& target) = 0;
};

struct VideoRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const VideoRect&) const = default;
};

// Where a frame goes once per presented frame: the display's back buffer
// (straight from the frame surface) or the software screen's image (from the
// frame image). `stretch` says whether the sizes of the rectangles differ.
class CVideoDrawTarget {
 public:
  virtual ~CVideoDrawTarget() = default;
  virtual void DrawSurface(CVideoSurface& source, const VideoRect& from, const VideoRect& to, bool stretch) = 0;
  virtual void DrawImage(CVideoImage& source, const VideoRect& from, const VideoRect& to) = 0;
};

// The host's multimedia stream: one file's primary video and audio.
enum class VideoUpdate { kFrame, kEnd, kFailed };
class CVideoStream {
 public:
  virtual ~CVideoStream() = default;
  // Opens the file (an absolute program path); false when it cannot.
  virtual bool OpenFile(const std::string& path) = 0;
  virtual void Close() = 0;
  // The video's size; 0 x 0 when the file has no video.
  virtual void GetVideoSize(std::int32_t* width, std::int32_t* height) = 0;
  // From now on frames are rendered into the surface.
  virtual bool AttachSurface(CVideoSurface& surface, std::int32_t width, std::int32_t height) = 0;
  virtual bool HasAudio() = 0;
  virtual void SetRunning(bool run) = 0;
  virtual bool IsRunning() = 0;
  // Times in 100 ns units.
  virtual std::int64_t GetTime() = 0;
  virtual void Seek(std::int64_t time) = 0;
  virtual std::int64_t GetDuration() = 0;
  // Renders the frame due now into the attached surface.
  virtual VideoUpdate Update() = 0;
  // 0 done.
  virtual int PutVolume(std::int32_t volume) = 0;
  virtual int GetVolume(std::int32_t* volume) = 0;
};

// What the video player is made with. Every part may be missing: without a
// stream the player cannot open anything.
struct VideoHost {
  std::function<std::unique_ptr<CVideoStream>()> makeStream;
  std::function<std::unique_ptr<CVideoSurface>()> makeSurface;
  std::function<std::unique_ptr<CVideoImage>()> makeImage;
};
// Replaces the parts later video players are made with; an empty host
// restores the default, which has none.
void SetVideoHost(VideoHost host);
// Whether the last video player made got a stream.
bool IsVideoStreamAvailable();

// ---- Draw geometry --------------------------------------------------------------

struct VideoDrawRequest {
  std::int32_t videoWidth = 0;
  std::int32_t videoHeight = 0;
  std::int32_t areaWidth = 0;
  std::int32_t areaHeight = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool stretch = false;
  bool keepAspect = false;
  bool centre = false;
};
struct VideoDrawPlan {
  VideoRect from;  // part of the frame
  VideoRect to;    // on the screen
  bool stretch = false;
  bool IsEmpty() const { return from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0; }
};
VideoDrawPlan PlanVideoDraw(const VideoDrawRequest& request);

// ---- Players --------------------------------------------------------------------

// Accepts every call and plays nothing.
class CNullMediaPlayer final : public CVideoMediaPlayer {
 public:
  int Open(std::string_view) override { return 0; }
  int Close() override { return 0; }
  int Play() override { return 0; }
  int Resume() override { return 0; }
  int Stop() override { return 0; }
  int Pause() override { return 0; }
  bool IsPlaying() override { return false; }
  bool IsLooping() override { return loop_; }
  int SetLoop(bool loop) override {
    loop_ = loop;
    return 0;
  }
  std::int32_t GetPosition() override { return -1; }
  int Seek(std::int32_t) override { return -1; }
  std::int32_t GetLength() override { return -1; }
  int SetVolume(std::int32_t) override { return -1; }
  std::int32_t GetVolume() override;
  void SetDrawPosition(std::int32_t, std::int32_t) override {}
  std::uint8_t* VisibleFlag() override { return nullptr; }
  CVideoSurface* GetFrameSurface() override { return nullptr; }
  CVideoImage* GetFrameImage() override { return nullptr; }
  void SetDrawArea(std::int32_t, std::int32_t, bool) override {}
  std::uint8_t* KeepAspectFlag() override { return nullptr; }
  std::uint8_t* CentreFlag() override { return nullptr; }
  bool HasAudio() override { return false; }
  bool HasVideo() override { return false; }

 private:
  bool loop_ = false;
};

// A movie over the host's multimedia stream, drawn once per presented frame.
// Results are -1 when no stream is open, unless stated.
class CVideoPlayer final : public CVideoMediaPlayer {
 public:
  CVideoPlayer();
  ~CVideoPlayer() override;
  CVideoPlayer(const CVideoPlayer&) = delete;
  CVideoPlayer& operator=(const CVideoPlayer&) = delete;

  int Open(std::string_view name) override;
  int Close() override;
  int Play() override;
  int Resume() override;
  // Saves the time and stops; every Stop or Pause while stopped needs one
  // more Resume.
  int Stop() override;
  int Pause() override { return Stop(); }
  bool IsPlaying() override;
  bool IsLooping() override { return loop_; }
  // 1 when the flag is unchanged. The flag is kept only: a movie ends at its end.
  int SetLoop(bool loop) override;
  std::int32_t GetPosition() override;
  int Seek(std::int32_t ms) override;
  std::int32_t GetLength() override;
  int SetVolume(std::int32_t volume) override;
  std::int32_t GetVolume() override;
  void SetDrawPosition(std::int32_t x, std::int32_t y) override;
  std::uint8_t* VisibleFlag() override { return &visible_; }
  CVideoSurface* GetFrameSurface() override;
  CVideoImage* GetFrameImage() override;
  void SetDrawArea(std::int32_t width, std::int32_t height, bool stretch) override;
  std::uint8_t* KeepAspectFlag() override { return &keepAspect_; }
  std::uint8_t* CentreFlag() override { return &centre_; }
  bool HasAudio() override { return hasAudio_; }
  bool HasVideo() override { return hasVideo_; }

  // The frame callbacks, before every present: onto the display's back
  // buffer, or onto the software screen's image.
  void OnDisplay(CVideoDrawTarget& target);
  void OnScreen(CVideoDrawTarget& target);
  VideoDrawRequest DrawRequest() const;

 private:
  // The geometry of this frame, or an empty plan when nothing is drawn.
  VideoDrawPlan NextFrame();
  bool IsOpen() const { return stream_ != nullptr && opened_; }

  std::unique_ptr<CVideoSurface> frameSurface_;
  std::unique_ptr<CVideoImage> frameImage_;
  std::uint8_t visible_ = 0;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  bool opened_ = false;
  std::uint8_t keepAspect_ = 0;
  std::string path_;
  std::int32_t pauseDepth_ = 0;
  std::int32_t videoWidth_ = 0;
  std::int32_t videoHeight_ = 0;
  std::int32_t drawWidth_ = 0;
  std::int32_t drawHeight_ = 0;
  bool stretch_ = false;
  std::uint8_t centre_ = 0;
  std::int32_t volume_ = 0;
  bool hasVideo_ = false;
  bool hasAudio_ = false;
  bool loop_ = false;
  std::int64_t savedTime_ = 0;
  std::unique_ptr<CVideoStream> stream_;
};

// The movie scene's player: a video player when the host has a multimedia
// stream, else the null player; every call goes to the one chosen.
class CMediaProxy final : public CVideoMediaPlayer {
 public:
  CMediaProxy();

  int Open(std::string_view name) override { return player_->Open(name); }
  int Close() override { return player_->Close(); }
  int Play() override { return player_->Play(); }
  int Resume() override { return player_->Resume(); }
  int Stop() override { return player_->Stop(); }
  int Pause() override { return player_->Pause(); }
  bool IsPlaying() override { return player_->IsPlaying(); }
  bool IsLooping() override { return player_->IsLooping(); }
  int SetLoop(bool loop) override { return player_->SetLoop(loop); }
  std::int32_t GetPosition() override { return player_->GetPosition(); }
  int Seek(std::int32_t ms) override { return player_->Seek(ms); }
  std::int32_t GetLength() override { return player_->GetLength(); }
  int SetVolume(std::int32_t volume) override { return player_->SetVolume(volume); }
  std::int32_t GetVolume() override { return player_->GetVolume(); }
  void SetDrawPosition(std::int32_t x, std::int32_t y) override { player_->SetDrawPosition(x, y); }
  std::uint8_t* VisibleFlag() override { return player_->VisibleFlag(); }
  CVideoSurface* GetFrameSurface() override { return player_->GetFrameSurface(); }
  CVideoImage* GetFrameImage() override { return player_->GetFrameImage(); }
  void SetDrawArea(std::int32_t width, std::int32_t height, bool stretch) override {
    player_->SetDrawArea(width, height, stretch);
  }
  std::uint8_t* KeepAspectFlag() override { return player_->KeepAspectFlag(); }
  std::uint8_t* CentreFlag() override { return player_->CentreFlag(); }
  bool HasAudio() override { return player_->HasAudio(); }
  bool HasVideo() override { return player_->HasVideo(); }

  // The chosen player.
  CVideoMediaPlayer& Held() const { return *player_; }

 private:
  std::unique_ptr<CVideoMediaPlayer> player_;
};
