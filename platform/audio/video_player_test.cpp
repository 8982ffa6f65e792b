/*
 * Checks the draw geometry on its own, then the proxy without a host stream, then the video player
 * over fakes. The fixture installs a host whose factories make a fake stream, surface and image,
 * and keeps a pointer to the stream so a test can move its time by hand. Draws end up in a
 * recording target, where their number and rectangles are compared.
 */
#include "platform/audio/video_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- Geometry ---------------------------------------------------------------------

struct GeometryCase {
  const char* what;
  VideoDrawRequest request;
  VideoRect from;
  VideoRect to;
};

// Each row lists video size, area size, position, then the stretch, aspect and centre flags. For
// the centred 2:1 row the height is 800 * 160 / 320 = 400, leaving (600 - 400) / 2 = 100 above,
// and the y of 20 makes 120.
TEST(VideoGeometry, PlacesTheFrameInTheDrawArea) {
  const GeometryCase cases[] = {
      {"4:3 stretched to 4:3 keeping the aspect", {320, 240, 800, 600, 0, 0, true, true, false}, {0, 0, 320, 240}, {0, 0, 800, 600}},
      {"2:1 keeps its aspect", {320, 160, 800, 600, 0, 0, true, true, false}, {0, 0, 320, 160}, {0, 0, 800, 400}},
      {"2:1 centred", {320, 160, 800, 600, 10, 20, true, true, true}, {0, 0, 320, 160}, {10, 120, 800, 400}},
      {"tall video is narrowed", {200, 400, 800, 600, 0, 0, true, true, true}, {0, 0, 200, 400}, {250, 0, 300, 600}},
      {"stretched without the aspect", {320, 160, 800, 600, 5, 5, true, false, true}, {0, 0, 320, 160}, {5, 5, 800, 600}},
      {"unscaled in a larger area", {320, 240, 800, 600, 10, 10, false, false, false}, {0, 0, 320, 240}, {10, 10, 320, 240}},
      {"unscaled and centred", {320, 240, 800, 600, 10, 10, false, false, true}, {0, 0, 320, 240}, {250, 190, 320, 240}},
      {"clipped to a smaller area", {320, 240, 200, 300, 7, 8, false, false, true}, {0, 0, 200, 240}, {7, 8, 200, 240}},
  };
  for (const GeometryCase& c : cases) {
    const VideoDrawPlan plan = PlanVideoDraw(c.request);
    EXPECT_EQ(plan.from, c.from) << c.what;
    EXPECT_EQ(plan.to, c.to) << c.what;
    EXPECT_EQ(plan.stretch, c.request.stretch) << c.what;
    EXPECT_FALSE(plan.IsEmpty()) << c.what;
  }
}

TEST(VideoGeometry, AnEmptyAreaWithoutStretchDrawsNothing) {
  // The zero area takes the clipping branch, where the smaller of 320 and 0 leaves a width of 0.
  EXPECT_TRUE(PlanVideoDraw({320, 240, 0, 0, 0, 0, false, false, true}).IsEmpty());
}

// ---- Null player and proxy ----------------------------------------------------------

TEST(MediaProxy, WithoutAHostStreamHoldsTheNullPlayer) {
  // Relies on no host being set, which is why the fixture below clears its own when it is
  // destroyed.
  CMediaProxy proxy;
  EXPECT_FALSE(IsVideoStreamAvailable());
  EXPECT_NE(dynamic_cast<CNullMediaPlayer*>(&proxy.Held()), nullptr);
  EXPECT_EQ(proxy.Open("test.avi"), 0);
  EXPECT_EQ(proxy.Play(), 0);
  EXPECT_FALSE(proxy.IsPlaying());
  EXPECT_EQ(proxy.GetPosition(), -1);
  EXPECT_EQ(proxy.GetLength(), -1);
  EXPECT_EQ(proxy.Seek(100), -1);
  EXPECT_EQ(proxy.SetVolume(0), -1);
  EXPECT_EQ(proxy.GetVolume(), -10000);
  // The null player answers 0 whether or not the flag changes, yet it does remember the flag.
  EXPECT_EQ(proxy.SetLoop(true), 0);
  EXPECT_TRUE(proxy.IsLooping());
  EXPECT_EQ(proxy.VisibleFlag(), nullptr);
  EXPECT_EQ(proxy.GetFrameImage(), nullptr);
  EXPECT_FALSE(proxy.HasVideo());
  EXPECT_FALSE(proxy.HasAudio());
}

// ---- Video player over a fake stream --------------------------------------------------

struct FakeVideoImage final : CVideoImage {
  int Create(std::int32_t, std::int32_t) override { return 0; }
};

struct FakeVideoSurface final : CVideoSurface {
  int Create(std::int32_t, std::int32_t) override { return 0; }
  int CopyToImage32(CVideoImage&) override {
    // Counting copies tells the screen path, which goes through the image, from the display path,
    // which does not.
    ++copies;
    return 0;
  }
  int copies = 0;
};

// A stream whose clock the test moves; 100 ns units.
struct FakeVideoStream final : CVideoStream {
  // Any other extension fails, which gives the tests a file that cannot be opened.
  bool OpenFile(const std::string& path) override { return path.ends_with(".avi"); }
  void Close() override {}
  void GetVideoSize(std::int32_t* w, std::int32_t* h) override {
    *w = width;
    *h = height;
  }
  bool AttachSurface(CVideoSurface&, std::int32_t, std::int32_t) override { return true; }
  bool HasAudio() override { return true; }
  void SetRunning(bool run) override { running = run; }
  bool IsRunning() override { return running; }
  std::int64_t GetTime() override { return time; }
  void Seek(std::int64_t t) override { time = t; }
  std::int64_t GetDuration() override { return duration; }
  // The end depends on time alone, so setting time to duration is enough to finish the movie.
  VideoUpdate Update() override { return time >= duration ? VideoUpdate::kEnd : VideoUpdate::kFrame; }
  int PutVolume(std::int32_t) override { return 0; }
  int GetVolume(std::int32_t* v) override {
    *v = -100;
    return 0;
  }

  std::int32_t width = 320;
  std::int32_t height = 160;
  bool running = false;
  std::int64_t time = 0;
  std::int64_t duration = 50'000'000;  // 5 s
};

struct RecordingTarget final : CVideoDrawTarget {
  void DrawSurface(CVideoSurface&, const VideoRect& from, const VideoRect& to, bool stretch) override {
    draws.push_back({from, to, stretch});
  }
  // Image draws carry no stretch argument, so false is recorded for them.
  void DrawImage(CVideoImage&, const VideoRect& from, const VideoRect& to) override { draws.push_back({from, to, false}); }
  std::vector<VideoDrawPlan> draws;
};

class VideoPlayerTest : public ::testing::Test {
 protected:
  VideoPlayerTest() {
    SetVideoHost({[this] {
                    auto stream = std::make_unique<FakeVideoStream>();
                    // The player owns the stream; this pointer is valid only while that player
                    // lives.
                    stream_ = stream.get();
                    // Read when a player is constructed, so a test must set width_ before making
                    // one.
                    stream_->width = width_;
                    return stream;
                  },
                  [] { return std::make_unique<FakeVideoSurface>(); }, [] { return std::make_unique<FakeVideoImage>(); }});
  }
  // The stream factory captures this fixture, so it must not outlive it in the shared host.
  ~VideoPlayerTest() override { SetVideoHost({}); }

  FakeVideoStream* stream_ = nullptr;
  std::int32_t width_ = 320;
};

TEST_F(VideoPlayerTest, TheProxyChoosesTheVideoPlayerWhenTheHostHasAStream) {
  CMediaProxy proxy;
  EXPECT_NE(dynamic_cast<CVideoPlayer*>(&proxy.Held()), nullptr);
  EXPECT_EQ(proxy.Open("movie.mpg"), -1);
  EXPECT_EQ(proxy.Open("movie.avi"), 0);
  // 50,000,000 units of 100 ns divided by 10,000 per millisecond.
  EXPECT_EQ(proxy.GetLength(), 5000);
  EXPECT_EQ(proxy.GetVolume(), -100);
}

TEST_F(VideoPlayerTest, EveryStopNeedsItsResume) {
  CVideoPlayer player;
  EXPECT_EQ(player.Play(), -1);  // nothing open
  ASSERT_EQ(player.Open("movie.avi"), 0);
  ASSERT_EQ(player.Play(), 0);
  stream_->time = 12'000'000;
  EXPECT_EQ(player.Stop(), 0);
  // Returns -1 because nothing is running, but still raises the depth to 2.
  EXPECT_EQ(player.Stop(), -1);
  // Moves the stream away from the saved time, so the position check below proves that Resume
  // seeks back to 12,000,000 units, or 1200 ms.
  stream_->time = 0;
  EXPECT_EQ(player.Resume(), 0);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.Resume(), 0);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetPosition(), 1200);
  // Looping starts off, so setting it to false changes nothing and gives 1.
  EXPECT_EQ(player.SetLoop(false), 1);
  EXPECT_EQ(player.SetLoop(true), 0);
}

TEST_F(VideoPlayerTest, FramesAreDrawnUntilTheEnd) {
  CVideoPlayer player;
  ASSERT_EQ(player.Open("movie.avi"), 0);
  player.SetDrawArea(800, 600, true);
  *player.KeepAspectFlag() = 1;
  *player.CentreFlag() = 1;
  player.SetDrawPosition(0, 0);
  ASSERT_EQ(player.Play(), 0);
  RecordingTarget target;
  player.OnDisplay(target);
  player.OnScreen(target);
  ASSERT_EQ(target.draws.size(), 2u);
  // 320x160 scaled to the full 800 width is 400 high, and centring leaves 100 above it.
  EXPECT_EQ(target.draws[0].to, (VideoRect{0, 100, 800, 400}));
  EXPECT_TRUE(target.draws[0].stretch);
  // Only OnScreen copied; neither OnDisplay nor fetching the surface adds to the count.
  EXPECT_EQ(static_cast<FakeVideoSurface*>(player.GetFrameSurface())->copies, 1);
  stream_->time = stream_->duration;
  // The update reports the end, so the player stops itself and no third draw is recorded.
  player.OnDisplay(target);
  EXPECT_EQ(target.draws.size(), 2u);
  EXPECT_FALSE(player.IsPlaying());
  *player.VisibleFlag() = 0;
  // The movie runs again from the start, so the cleared visible flag alone keeps the next call
  // from drawing.
  stream_->time = 0;
  player.Play();
  player.OnDisplay(target);
  EXPECT_EQ(target.draws.size(), 2u);
}

TEST_F(VideoPlayerTest, AFileWithoutVideoDrawsNothing) {
  // A width of 0 stands for a file without video: Open still succeeds, with sound only, and leaves
  // the visible flag at 0.
  width_ = 0;
  CVideoPlayer player;
  ASSERT_EQ(player.Open("sound-only.avi"), 0);
  EXPECT_FALSE(player.HasVideo());
  EXPECT_TRUE(player.HasAudio());
  EXPECT_EQ(*player.VisibleFlag(), 0);
  EXPECT_EQ(player.GetFrameImage(), nullptr);
  ASSERT_EQ(player.Play(), 0);
  RecordingTarget target;
  // The stream is running here, but without a picture the plan is empty and the target is never
  // called.
  player.OnDisplay(target);
  EXPECT_TRUE(target.draws.empty());
}

}  // namespace
