// The portraits of the computer's character: the greeting before a duel
// (start), the comment on a match (result), the summon portrait of two
// particular monsters, the reactions during a duel, and a voice without a
// picture. Every portrait is a task holding its layout under "Vask/y/" and
// a counter c; a slot's number packs a position as x * 1000 + y.
//
// Full-screen portraits paint their standing parts into stage layer 2 and
// draw the moving parts over a copy of it. An open duel curtain is closed
// when such a portrait is made and opened again when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "display/image_factory.h"
#include "engine/flow/duel_flow.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CImage;
class CStage;
namespace duel_screen {
class CDuelCurtain;
}

namespace bust_up {

// What a portrait reaches: the duel curtain (null outside a duel), the stage
// whose layer 2 holds the standing picture, and the duel music chooser.
struct PortraitContext {
  duel_screen::CDuelCurtain* curtain = nullptr;
  CStage* stage = nullptr;
  std::function<void()> playDuelBgm;
};

// A counter of this or more means the voice has finished.
inline constexpr std::int32_t kVoiceDone = 65536;

class CPortraitTask : public CTask {
 public:
  CPortraitTask(const PortraitContext& context, std::uint32_t group, const std::string& layout, bool acquireAll);
  ~CPortraitTask() override;

  std::int32_t GetCounter() const { return m_c; }
  void SetCounter(std::int32_t c) { m_c = c; }
  CLocalizedImageTable& Layout() { return m_layout; }

 protected:
  CImage* Picture(int slot);
  std::int32_t Number(int slot) const;
  int SlotX(int slot) const { return Number(slot) / 1000; }
  int SlotY(int slot) const { return Number(slot) % 1000; }
  void Release(int slot);
  // Stage layer 2 (made on first use); null without a stage.
  CImage* StandingPicture();
  void CopyStandingPicture(CImage* target);
  // Closes the duel curtain (kind 3) when there is one and it is open.
  void CloseCurtain();
  // Ends the task; an open-again curtain when this task closed it.
  void Finish();
  // Draws a slot's picture at (x, y) plus its number, when that is not 0.
  enum class Copy { kKeyed, kOpaque, kDrawOpaque };
  void DrawOffsetPart(CImage* target, int slot, int x, int y, Copy how);

  PortraitContext m_context;
  CLocalizedImageTable m_layout;
  std::int32_t m_c = 0;
  bool m_closedCurtain = false;
};

// Before a duel: the background, the character sliding in from the left, a
// greeting bubble and voice chosen at random (r = 0-2).
class CStartPortrait final : public CPortraitTask {
 public:
  explicit CStartPortrait(const PortraitContext& context);
  void Update() override;
  void Draw(CImage* target) override;
  int GetGreeting() const { return m_greeting; }
  // Where the portrait stands at counter c.
  int PortraitX(std::int32_t c) const;

  static constexpr std::uint32_t kFirstVoice = 0x10000025;

 private:
  int m_greeting = 0;
  int m_x = 0, m_y = 0, m_w = 0;
};

// How the duel before the result portrait ended: its result from the
// player's side (2 lost, 3 draw, else won), whether it closed a match or
// stood alone, how it ended, and whether the character's own life points
// never fell.
struct ResultEnding {
  int result = 0;
  bool match = true;
  engine::DuelEnding how = engine::DuelEnding::LifePoints;
  bool characterUntouched = false;
};

// After a single duel or a match: the layout by the result, its band naming
// the duel or the match, and a comment chosen at random among those that
// fit how the duel ended.
class CResultPortrait final : public CPortraitTask {
 public:
  CResultPortrait(const PortraitContext& context, const ResultEnding& ending);
  void Update() override;
  void Draw(CImage* target) override;
  int GetVariant() const { return m_variant; }
  // The layout slot of the band: the match's, or the single duel's after
  // the comments.
  int GetBandSlot() const { return m_bandSlot; }
  // Whether comment v of the result's layout fits the ending.
  static bool CommentFits(const ResultEnding& ending, int v);
  std::uint32_t GetVoice() const { return m_voiceBase + static_cast<std::uint32_t>(m_variant); }
  int PortraitX(std::int32_t c) const;
  // The bubble's top-left corner at counter c.
  struct Point2 {
    int x, y;
  };
  Point2 BubbleAt(std::int32_t c);

  static const char* LayoutOf(int matchResult);
  static std::uint32_t VoiceBaseOf(int matchResult);

 private:
  std::uint32_t m_voiceBase = 0;
  int m_variant = 0;
  int m_bandSlot = 0;
  bool m_fromRight = false;
  int m_x = 0, m_y = 0, m_w = 0;
};

// A summoned monster named by the character: the flash, her body and
// mouth, the wiped caption; the duel music is chosen again at the end.
class CSummonPortrait final : public CPortraitTask {
 public:
  CSummonPortrait(const PortraitContext& context, int variant);
  void Update() override;
  void Draw(CImage* target) override;
  std::uint32_t GetVoice() const { return m_voice; }

 private:
  std::uint32_t m_voice = 0;
};

// A reaction during a duel: a portrait quadrilateral and two animated parts
// over the board. A modal one holds the duel while it lives.
class CReactionPortrait final : public CPortraitTask {
 public:
  CReactionPortrait(const PortraitContext& context, const std::string& layout, std::uint32_t voice,
                    std::uint32_t secondVoice, bool modal);
  bool IsBusy() const override { return m_modal && IsAlive(); }
  void Update() override { m_c += 8; }
  void Draw(CImage* target) override;

  static constexpr std::int32_t kSortKey = 3841;

  // Draws one part (kind 1-13) at the counter; the voice length F in frames.
  void DrawPart(CImage* target, int kindSlot, int firstSlot, int frames);
  // The current voice's length in frames (32 when unknown).
  int VoiceFrames() const;

 private:
  void DrawPortrait(CImage* target, CImage* picture, int alpha);
  void DrawInColumn(CImage* target);
  void StepVoices();

  // Where the portrait stands during the duel: shrunk into the art window
  // of the card picture in the left column (from the picture's top-left
  // corner), so that the card's name, level, type and numbers stay in view.
  struct ArtWindow {
    int x, y, width, height;
  };
  static constexpr ArtWindow kArtWindow{14, 48, 152, 167};

 public:
  // The rectangle of the screen the portrait may cover in the duel.
  static Rect ColumnArea();

 private:
  static constexpr int kKeyRed = 255, kKeyGreen = 0, kKeyBlue = 255;

  std::uint32_t m_voice;
  std::uint32_t m_secondVoice;
  bool m_modal;
  int m_bx = 0, m_by = 0;
  ImageHandle m_window;
  ImageHandle m_portrait;
};

// A voice without a picture; a queued second voice follows the first.
class CVoiceOnlyTask final : public CTask {
 public:
  explicit CVoiceOnlyTask(std::uint32_t voice, std::uint32_t secondVoice = 0);
  void Update() override;

 private:
  std::uint32_t m_voice;
  std::uint32_t m_secondVoice;
};

}  // namespace bust_up
