/*
 * Holds pictures in heap buffers whose format follows the display's, and loads them, draws on them
 * and rebuilds them when that format changes. Creation ends in CreateSoftware, reached through
 * CreateEx, which empties the surface before it picks a format. Blits run through RunTwoSurface,
 * fills through RunFill and polygons through RunPolygon; these check the pixels, count the drawing
 * and pass views to the blitters. The count and the optional record tell others what has changed.
 * The key and clear colour are remembered as asked for and turned into native values again for
 * each new format, so ApplyColorKey has to follow a creation or load.
 */
#include "display/surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "blit/copy/copy.h"
#include "blit/core/blit_loops.h"
#include "blit/core/colour_convert.h"
#include "blit/core/pixel_traits.h"
#include "display/image32.h"
#include "display/picture.h"
#include "display/thread_display.h"
#include "platform/files/file_stream.h"

namespace {

// Every live surface; walked by RestoreAll. Main thread only.
std::unordered_set<CSurface*>& Registry() {
  // Built at the first call. Each surface's constructor calls in here, so the set is complete
  // before that constructor ends and is destroyed after surfaces of static storage, whose
  // destructors still need it.
  static std::unordered_set<CSurface*> surfaces;
  return surfaces;
}

// The pixel at (x, y) read as its native value; PF_PAL8 reads its index.
std::uint32_t LoadNative(const PixelBuffer& buf, std::int32_t format, int x, int y) {
  // x is widened before the multiplication, so the byte offset is worked out at pointer width. In
  // a 2-byte format, x = 10 lies 20 bytes into the row.
  const std::uint8_t* p = buf.Row(y) + static_cast<std::intptr_t>(x) * BytesPerPixel(format);
  if (format == PF_PAL8) return *p;
  std::uint32_t native = 0;
  blit::VisitColourFormat(format, [&](auto t) { native = decltype(t)::Load(p); });
  return native;
}

// Compares in the format's own word type: `native` is narrowed to it first, since LoadNative
// widened it to 32 bits. The answer stays false when the visitor finds no traits for the format.
bool IsKeyPixel(std::int32_t format, std::uint32_t native, std::uint32_t key) {
  bool isKey = false;
  blit::VisitColourFormat(format, [&](auto t) {
    using T = decltype(t);
    isKey = T::IsKey(static_cast<typename T::Word>(native), key);
  });
  return isKey;
}

}  // namespace

// PF_NONE stands for a thread without a display. CreateEx then fails, and FitsPrimary answers
// true, so Restore leaves such surfaces alone.
std::int32_t ThreadPrimaryFormat() {
  const CThreadDisplay* display = ThreadDisplay();
  return display ? display->GetPrimaryFormat() : PF_NONE;
}

// Temporaries register too, so the registry can grow and shrink while RestoreAll is walking its
// copy.
CSurface::CSurface() { Registry().insert(this); }

// Leaves the registry before the pixels go. The qualified call names this class's own Release, the
// only one that can still run once derived parts are destroyed.
CSurface::~CSurface() {
  Registry().erase(this);
  CSurface::Release();
}

// --- storage ---------------------------------------------------------------

void CSurface::Release() {
  // Whatever comes next are other pixels.
  ++m_drawCount;
  // A context still lent ends with the pixels it pointed at: ReleaseDC will answer 1 for it, and
  // GetDC can lend again.
  m_dcLent = false;
  m_lostForTest = false;
  m_buffer.reset();
  m_pixels = PixelBuffer{};
  // The name goes with the pixels, which is why Load and Restore write it after the creation. The
  // clear colour, the key, m_hasAlpha, m_displayFormat and m_restoreFirst are not touched here;
  // Restore and CreateSoftware still read them.
  m_fileName.clear();
  m_width = m_height = 0;
  m_format = PF_NONE;
  m_eightBitCopy = false;
  m_keptOriginal = KeptOriginal{};
}

// Expects an emptied surface. The fields are set only once the buffer exists, so a failure after
// Release leaves an empty surface and answers 1.
int CSurface::CreateSoftware(int w, int h, std::int32_t format) {
  const int bytes = BytesPerPixel(format);
  // Refuses formats without a pixel size and empty sizes, and keeps the row length w * bytes
  // within an int. With 4 bytes a pixel the widest row allowed is 536870911 pixels.
  if (bytes == 0 || w <= 0 || h <= 0 || w > INT_MAX / bytes) return 1;
  const std::size_t size = static_cast<std::size_t>(w) * bytes * static_cast<std::size_t>(h);
  // Zeroed by the allocator: a large buffer comes as fresh zero pages, which
  // cost nothing until drawn on (a screen-sized layer may never be).
  m_buffer.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  if (m_buffer == nullptr) return 1;
  m_width = w;
  m_height = h;
  // Rows follow one another without padding, so 640 pixels of 2 bytes make a row of 1280. The clip
  // starts as the whole surface; a clip set on the earlier buffer is gone.
  m_pixels = PixelBuffer{1, m_buffer.get(), w * bytes, Rect{0, 0, w, h}};
  m_hasAlpha = IsAlphaFormat(format);
  m_format = format;
  // The clear value follows the new format: a surface rebuilt in another mode
  // is cleared with its own colour, not with the old format's bits.
  if (const std::int32_t native = ColorToNative(m_clearColor); native != -1) {
    // When the colour has no native value in this format, the earlier native clear value stays.
    m_nativeClear = static_cast<std::uint32_t>(native);
  }
  // Zero needs no fill, as the allocator has zeroed the buffer. Any other value is painted through
  // RunFill, so the pixels and the format must be set by now.
  if (m_nativeClear != 0) Clear(nullptr);
  return 0;
}

// Chooses the format: the primary's alpha companion when alpha is asked for, RGB555 on an 8-bit
// screen, otherwise the primary's own. Answers 1 for a bad size, no display, no companion or no
// memory, and 2 when the primary is not a display format. The old pixels are gone even when it
// fails.
int CSurface::CreateEx(int w, int h, bool alpha, bool displayFormat) {
  Release();
  if (w <= 0 || h <= 0) return 1;
  const std::int32_t primary = ThreadPrimaryFormat();
  if (alpha) {
    // Nothing to make without a display format to accompany: reported, not hidden.
    const std::int32_t companion = AlphaCompanion(primary);
    return companion == PF_NONE ? 1 : CreateSoftware(w, h, companion);
  }
  // Only a surface that asks for the display's own format becomes PF_PAL8. FitsPrimary knows this
  // rule and accepts RGB555 under an 8-bit primary.
  if (primary == PF_PAL8 && !displayFormat) return CreateSoftware(w, h, PF_RGB555);
  // Remembered so that Restore can ask for the same kind of surface again. The two returns above
  // leave the flag as it was.
  m_displayFormat = displayFormat;
  if (ThreadDisplay() == nullptr) return 1;
  // The display's own format; on this host a heap buffer, always in system memory.
  if (!IsDisplayFormat(primary)) return 2;
  return CreateSoftware(w, h, primary);
}

// The order counts. The key goes back to position (0, 0) and is read there once the buffer has
// been filled with the clear colour in force until now; only then does the clear colour become 0,
// without repainting.
int CSurface::Create(int w, int h, bool alpha) {
  ResetColorKey();
  if (const int r = CreateEx(w, h, alpha || m_loadAsAlpha, false); r != 0) return r;
  ApplyColorKey();
  SetClearColor(0);
  return 0;
}

// A zero in either w or h takes both from the screen. The surface asks for the display's own
// format, so on an 8-bit screen it is PF_PAL8.
int CSurface::CreatePrimary(int w, int h) {
  Release();
  ResetColorKey();
  const CThreadDisplay* display = ThreadDisplay();
  if (display == nullptr) return 1;
  if (w == 0 || h == 0) display->GetScreenSize(&w, &h);
  return CreateEx(w, h, false, true);
}

// Takes the primary's size but not its display-format flag: on an 8-bit screen the back buffer is
// RGB555 while the primary is PF_PAL8.
int CSurface::CreateBackBuffer(const CSurface& primary) {
  Release();
  ResetColorKey();
  if (ThreadDisplay() == nullptr) return 1;
  return CreateEx(primary.m_width, primary.m_height, false, false);
}

void CSurface::GetSize(int* w, int* h) const {
  *w = m_width;
  *h = m_height;
}

// --- loading ---------------------------------------------------------------

int CSurface::Load(const std::string& fileName, int flag) {
  // Back to the top left pixel as key, so the new picture supplies its own. Restore calls LoadFile
  // directly instead, and a key colour chosen after the load survives a reload.
  ResetColorKey();
  const int r = LoadFile(fileName, flag);
  if (r == 0) {
    // Stored after the load, because every creation empties the name.
    m_fileName = fileName;
    // The flag has a second use: RestoreAll restores surfaces with a non-zero flag in its first
    // pass.
    m_restoreFirst = flag;
  }
  return r;
}

// Picks one of four ways by name, alpha wish and screen: the empty picture, which succeeds and
// leaves the pixels as they are; a ZGA file; a detour through a 32-bit image; or a picture drawn
// straight onto the new surface. Load and Restore both come through here, and both store the name
// themselves.
int CSurface::LoadFile(const std::string& fileName, int /*flag*/) {
  if (fileName == kEmptyPictureName) return 0;
  if (IsZgaFileName(fileName)) {
    const int r = LoadZga(fileName);
    if (r == 0) {
      // Sets a key by position even if the caller had chosen a colour, so the ApplyColorKey at the
      // end of Restore reads the pixel again.
      SetColorKeyAt(0, 0);
      m_hasAlpha = true;
    }
    return r;
  }
  if (m_loadAsAlpha) return LoadThroughImage32(fileName, true);
  if (ThreadPrimaryFormat() == PF_PAL8) return LoadThroughImage32(fileName, false);

  // The picture points into the stream's data: it goes first.
  CFileStream stream;
  std::unique_ptr<CPicture> picture = g_PictureFactory->CreatePicture();
  // From here each failing step answers its own number, from 1 for reading the file to 7 for
  // unloading the picture. From 5 on, the old pixels have already been replaced.
  if (LoadPictureFile(stream, fileName) != kStreamOk) return 1;
  if (picture->Load(stream) != 0) return 2;
  int w = 0, h = 0;
  if (picture->GetSize(&w, &h) != 0) return 3;
  if (CreateEx(w, h, false, false) != 0) return 4;
  CDrawContext* dc = GetDC();
  if (dc == nullptr) return 5;
  const int drawn = picture->Draw(*dc);
  // Given back before the result is looked at; otherwise a failed drawing would leave the context
  // lent and the next GetDC would answer null.
  ReleaseDC(dc);
  if (drawn != 0) return 6;
  if (picture->Unload() != 0) return 7;
  // Comes after the drawing, which may have written the fourth byte of each pixel.
  ClearPadByte();
  m_hasAlpha = false;
  ApplyColorKey();
  return 0;
}

// Decodes into a temporary 32-bit image, then copies that into a surface of the format CreateEx
// picks. The image's own error codes are passed on; 4 means, as in LoadFile, that the surface
// could not be made.
int CSurface::LoadThroughImage32(const std::string& fileName, bool alpha) {
  CImage32 image;
  image.Surface().SetUseDibSection(true);
  if (const int r = image.Load(fileName, 0); r != 0) return r;
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  if (CreateEx(w, h, alpha, false) != 0) return 4;
  TransferFromImage32(image, false, 0, 0, nullptr, nullptr, nullptr);
  // Set after CreateEx, whose Release clears it. It marks a picture reduced for an 8-bit screen,
  // which FitsPrimary sends back to its file when the primary becomes RGB555.
  if (!alpha) m_eightBitCopy = true;
  m_hasAlpha = alpha;
  ApplyColorKey();
  return 0;
}

// Like LoadThroughImage32 with alpha, but a failed transfer is reported too, as 1. The key is left
// to LoadFile.
int CSurface::LoadZga(const std::string& fileName) {
  CImage32 image;
  image.Surface().SetUseDibSection(true);
  if (const int r = image.Load(fileName, 0); r != 0) return r;
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  if (CreateEx(w, h, true, false) != 0) return 4;
  return TransferFromImage32(image, false, 0, 0, nullptr, nullptr, nullptr) == kBlitDone ? 0 : 1;
}

int CSurface::LoadPair(const std::string&, const std::string&) { return 1; }

// --- locking and pixels ----------------------------------------------------

int CSurface::OpenPixels() {
  // Opening is for readers and counts nothing as drawn; Lock is for those who will write. The test
  // switch makes both fail, and with them the drawing that goes through them.
  if (m_lockFailsForTest) return 1;
  // Heap buffers keep their bits pointer and need no lock.
  return m_pixels.valid ? 0 : 1;
}

// The caller may write anywhere, so the whole surface counts as drawn, even if it then only reads.
// A failed lock counts nothing.
int CSurface::Lock() {
  if (OpenPixels() != 0) return 1;
  NoteDrawn(nullptr);
  return 0;
}

// Answers the clip in force before, so that a caller can put it back. Null means the whole
// surface, and parts outside are cut off: on 640 x 480, {600, 400, 700, 500} becomes {600, 400,
// 640, 480}.
Rect CSurface::SetClip(const Rect* rect) {
  const Rect before = m_pixels.clip;
  const Rect whole{0, 0, m_width, m_height};
  const Rect r = rect ? Intersect(*rect, whole) : whole;
  // An empty clip keeps its corner inside the surface: nothing lands.
  m_pixels.clip = r.IsEmpty() ? Rect{0, 0, 0, 0} : r;
  return before;
}

// The count rises on each call, even when the rect turns out empty, so whoever compares counts may
// see a change where no pixel differs. The record gets only the part that can land: with a clip of
// {0, 0, 100, 100}, the rect {90, 90, 120, 120} is noted as {90, 90, 100, 100}.
void CSurface::NoteDrawn(const Rect* rect) {
  ++m_drawCount;
  if (m_drawRecord == nullptr) return;
  // A drawing lands within the clip; a lock from outside may reach anywhere.
  const Rect whole{0, 0, m_width, m_height};
  const Rect r = rect ? Intersect(*rect, m_pixels.clip) : whole;
  if (!r.IsEmpty()) m_drawRecord->Add(r.left, r.top, r.right, r.bottom, m_drawRecord->Capacity());
}

// Heap pixels stay where they are, so there is nothing to undo.
int CSurface::Unlock() { return 0; }

// Answers 0 when the pixels cannot be opened and kNoColor outside the clip. It is the clip that
// counts, not the surface, so SetColorKeyAt depends on the clip as well.
ColorRef CSurface::GetPixel(int x, int y) {
  if (OpenPixels() != 0) return 0;
  const Rect& c = m_pixels.clip;
  ColorRef color = kNoColor;
  if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
    color = NativeToColor(m_format, LoadNative(m_pixels, m_format, x, y));
  }
  Unlock();
  return color;
}

// Outside the clip, or when the pixels cannot be opened, the answer is 0, the same as for a fully
// transparent pixel.
int CSurface::GetAlpha(int x, int y) {
  if (OpenPixels() != 0) return 0;
  const Rect& c = m_pixels.clip;
  int alpha = 0;
  if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
    const std::uint32_t native = LoadNative(m_pixels, m_format, x, y);
    switch (m_format) {
      case PF_RGB565A4:
      // Four alpha bits sit above the 16-bit colour and are scaled by 16: 8 gives 128, and 15
      // gives 240, so these formats do not reach 255.
      case PF_RGB555A4: alpha = static_cast<int>((native >> 16) & 15) * 16; break;
      case PF_ARGB8888:
      case PF_ABGR8888: alpha = static_cast<int>(native >> 24); break;
      default:
        // Without alpha bits the colour key decides: a key pixel counts as 0, any other as 255.
        // PF_PAL8 is left out of the key test and answers 255.
        alpha = IsDisplayFormat(m_format) && m_format != PF_PAL8 && IsKeyPixel(m_format, native, m_nativeKey)
                    ? 0
                    : 255;
    }
  }
  Unlock();
  return alpha;
}

void CSurface::ClearPadByte() {
  if (m_format != PF_XRGB8888 && m_format != PF_XBGR8888) return;
  if (Lock() != 0) return;
  // One walker serves both formats, because the unused byte is the fourth in either colour order.
  blit::WalkRect<blit::Xrgb8888>(m_pixels, nullptr, [](std::uint8_t* d) { d[3] = 0; });
  Unlock();
}

// Lends the surface's single context, or null while it is out or when the lock fails. m_dcLent is
// tested first, so a refused call does not count as a drawing. The pointer is to a member: callers
// hand it back through ReleaseDC and do not delete it.
CDrawContext* CSurface::GetDC() {
  if (m_dcLent || Lock() != 0) return nullptr;
  m_dc = MakeDrawContext(m_pixels, m_format);
  m_dcLent = true;
  return &m_dc;
}

// Answers 1 for a context that is not this surface's, or that is no longer lent because it was
// returned or the surface was released meanwhile.
int CSurface::ReleaseDC(CDrawContext* dc) {
  if (dc != &m_dc || !m_dcLent) return 1;
  m_dcLent = false;
  Unlock();
  return 0;
}

// --- transfers with 32-bit images ------------------------------------------

BlitArgs CSurface::Image32Args(const CImage32& image, bool toImage, int x, int y, const Rect* srcRect,
                               const Size* dstSize, const Rect* clip) const {
  // An image without alpha reads as opaque XRGB8888.
  const SurfaceView picture{image.Surface().GetPixelBuffer(), image.HasAlpha() ? PF_ARGB8888 : PF_XRGB8888,
                            image.Surface().GetColorKey(), 0};
  BlitArgs args;
  // As a target the image is written as ARGB8888 whether or not it has alpha; the choice above
  // matters only when it is read.
  args.dst = toImage ? SurfaceView{picture.pixels, PF_ARGB8888, picture.colorKey, 0} : View();
  args.src = toImage ? View() : picture;
  args.x = x;
  args.y = y;
  // The rects and the size travel as pointers, so the arguments are good only while the caller's
  // objects live.
  args.srcRect = srcRect;
  args.dstSize = dstSize;
  args.clip = clip;
  return args;
}

int CSurface::TransferFromImage32(const CImage32& src, bool throughTable, int x, int y, const Rect* srcRect,
                                  const Size* dstSize, const Rect* clip) {
  // The image is checked before the lock, so a source without pixels does not count as a drawing
  // on this surface.
  if (!src.Surface().GetPixelBuffer().valid || Lock() != 0) return kBlitNoPixels;
  const BlitArgs args = Image32Args(src, false, x, y, srcRect, dstSize, clip);
  // BltFromImage32 goes through the operation table; the loaders copy directly.
  const int r = throughTable ? RunBlitOperation(BlitOp::FromImage32, args) : blit::CopyFromImage32(args);
  Unlock();
  return r;
}

int CSurface::BltFromImage32(const CImage32& src, int x, int y, const Rect* srcRect, const Size* dstSize,
                             const Rect* clip) {
  return TransferFromImage32(src, true, x, y, srcRect, dstSize, clip);
}

int CSurface::CopyToImage32(CImage32& target, int x, int y, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) {
  // This surface is only read, so it is opened rather than locked and its draw count stays.
  if (OpenPixels() != 0) return kBlitNoPixels;
  if (!target.Surface().GetPixelBuffer().valid) {
    Unlock();
    return kBlitNoPixels;
  }
  const int r = RunBlitOperation(BlitOp::ToImage32, Image32Args(target, true, x, y, srcRect, dstSize, clip));
  Unlock();
  return r;
}

// --- the software cursor's view ----------------------------------------------

void CSurfaceCursorFace::DrawOpaque(CCursorImage* source, int x, int y) {
  // A source that is null or not a CImage draws nothing. The cast of `this` is unchecked: this
  // base must be part of a CSurface.
  if (auto* image = dynamic_cast<CImage*>(source)) static_cast<CSurface*>(this)->DrawOpaque(image, x, y);
}

// --- keys and clear colour -------------------------------------------------

int CSurface::SetColorKey(ColorRef color) {
  m_keyByPosition = false;
  // Kept even if the present format has no value for it, in which case m_nativeKey stays as it
  // was. ApplyColorKey tries again after the next creation.
  m_keyColor = color;
  const std::int32_t native = ColorToNative(color);
  if (native == -1) return -1;
  m_nativeKey = static_cast<std::uint32_t>(native);
  return 0;
}

// Remembers the place rather than the colour, so a reloaded or converted picture supplies its key
// afresh. When the colour has no native value, m_nativeKey stays as it was.
int CSurface::SetColorKeyAt(int x, int y) {
  m_keyByPosition = true;
  m_keyX = x;
  m_keyY = y;
  const std::int32_t native = ColorToNative(GetPixel(x, y));
  if (native == -1) return -1;
  m_nativeKey = static_cast<std::uint32_t>(native);
  return 0;
}

int CSurface::SetColorKeyRgb(int r, int g, int b) {
  return SetColorKey(MakeColorRef(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g),
                                  static_cast<std::uint32_t>(b)));
}

// The native key is 0 only until ApplyColorKey or SetColorKeyAt reads the pixel.
void CSurface::ResetColorKey() {
  m_keyByPosition = true;
  m_keyX = m_keyY = 0;
  m_nativeKey = 0;
}

// Works out the native key for the present format, which differs between modes: pure red is 0xF800
// in RGB565 but 0x7C00 in RGB555. Needs the new pixels in place when the key goes by position.
void CSurface::ApplyColorKey() {
  if (m_keyByPosition) {
    SetColorKeyAt(m_keyX, m_keyY);
  } else {
    SetColorKey(m_keyColor);
  }
}

// Paints nothing; later clears and creations use the colour. It is remembered even when the answer
// is 1, and CreateSoftware converts it again for its own format.
int CSurface::SetClearColor(ColorRef color) {
  m_clearColor = color;
  const std::int32_t native = ColorToNative(color);
  if (native == -1) return 1;
  m_nativeClear = static_cast<std::uint32_t>(native);
  return 0;
}

// --- restoring after a mode change -----------------------------------------

bool CSurface::FitsPrimary(std::int32_t primary) const {
  switch (primary) {
    case PF_PAL8:
      // The formats CreateEx makes on an 8-bit screen; PF_PAL8 itself fits only a surface that
      // asked for the display's format.
      return m_format == PF_RGB555 || m_format == PF_RGB555A4 || (m_format == PF_PAL8 && m_displayFormat);
    case PF_RGB565: return m_format == PF_RGB565 || m_format == PF_RGB565A4;
    case PF_RGB555:
      // A picture converted on an 8-bit screen is loaded again.
      return (m_format == PF_RGB555 || m_format == PF_RGB555A4) && !(m_eightBitCopy && IsLoaded());
    case PF_RGB888:
    case PF_BGR888:
    case PF_XRGB8888:
    // Here the byte order has to match as well: an XBGR8888 surface does not fit an XRGB8888
    // primary.
    case PF_XBGR8888: return m_format == primary || m_format == AlphaCompanion(primary);
    default: return true;  // no primary: nothing to restore
  }
}

// Rebuilds a surface whose format no longer suits the primary; an empty or fitting one is left
// alone. The pixels come from the surface itself when m_keepContents is set, else from its file,
// else they are blank. A failure to keep the contents falls through to the other two ways.
int CSurface::Restore() {
  if (m_format == PF_NONE) return 0;
  if (FitsPrimary(ThreadPrimaryFormat())) return 0;

  // Copied first, because the creation below empties the size and the name.
  const int w = m_width, h = m_height;
  const std::string fileName = m_fileName;
  const int restoreFirst = m_restoreFirst;
  // New pixels all over, whichever way they come.
  NoteDrawn(nullptr);
  if (m_keepContents) {
    if (w == 0 || h == 0) {
      SetClearColor(m_clearColor);
      ApplyColorKey();
      return 0;
    }
    // On success the answer comes from inside this block, and OnRestored is not called.
    if (RestoreKeepingContents()) {
      m_fileName = fileName;
      m_restoreFirst = restoreFirst;
      SetClearColor(m_clearColor);
      ApplyColorKey();
      return 0;
    }
  }
  int r = 0;
  if (!fileName.empty()) {
    r = LoadFile(fileName, restoreFirst);
    m_fileName = fileName;
    m_restoreFirst = restoreFirst;
  } else if (w != 0 && h != 0) {
    // Gives a buffer filled with the clear colour; the earlier drawing is lost.
    r = CreateEx(w, h, m_hasAlpha, m_displayFormat);
  }
  SetClearColor(m_clearColor);
  ApplyColorKey();
  // OnRestored runs even when r reports a failure. The two codes are merged bit by bit (4 and 1
  // give 5), so only zero or non-zero means anything.
  return r | OnRestored();
}

namespace {

// The colour (and alpha) bits a pixel of the format holds.
int ColourBits(std::int32_t format) {
  // Padding is not counted: XRGB8888 has 24 bits like RGB888, so a change between them is not
  // taken for a loss.
  switch (format) {
    case PF_PAL8: return 8;
    case PF_RGB555: return 15;
    case PF_RGB565: return 16;
    case PF_RGB555A4: return 19;
    case PF_RGB565A4: return 20;
    case PF_ARGB8888:
    case PF_ABGR8888: return 32;
    default: return 24;
  }
}

// Depends on the order of the bytes as well as their values, and wraps at 64 bits.
// RestoreKeepingContents uses it to tell whether narrowed pixels have been drawn on, without
// keeping a second copy of them.
std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace

// Packs the rows tightly, whatever their distance in the buffer. An empty surface gives no bytes.
std::vector<std::uint8_t> CSurface::PixelBytes() const {
  const std::size_t row = static_cast<std::size_t>(m_width) * BytesPerPixel(m_format);
  std::vector<std::uint8_t> bytes(row * static_cast<std::size_t>(m_height));
  for (int y = 0; y < m_height; ++y) std::memcpy(bytes.data() + row * y, m_pixels.Row(y), row);
  return bytes;
}

// Carries the picture into the new format through a temporary surface. Going from XRGB8888 to
// RGB565 keeps the 24-bit original with a digest of the 16-bit result; on the way back an
// unchanged digest brings the original in, while pixels drawn on since are converted as they
// stand. When it answers false the old pixels may already be gone.
bool CSurface::RestoreKeepingContents() {
  const int w = m_width, h = m_height;
  // The source: the kept original when nothing was drawn since a narrower
  // format took it, else the pixels as they are.
  std::vector<std::uint8_t> bytes = PixelBytes();
  std::int32_t sourceFormat = m_format;
  if (m_keptOriginal.format != PF_NONE && m_keptOriginal.narrowedDigest == Digest(bytes)) {
    sourceFormat = m_keptOriginal.format;
    bytes = std::move(m_keptOriginal.pixels);
  }
  // Used up or out of date by now; a new one is made below if this change narrows again.
  m_keptOriginal = KeptOriginal{};
  CSurface source;
  if (source.CreateSoftware(w, h, sourceFormat) != 0) return false;
  const std::size_t row = static_cast<std::size_t>(w) * BytesPerPixel(sourceFormat);
  for (int y = 0; y < h; ++y) std::memcpy(source.m_pixels.Row(y), bytes.data() + row * y, row);
  // The picture already sits in `source`, so CreateEx may drop this surface's pixels. Blt then
  // converts from the old format to the new.
  if (CreateEx(w, h, m_hasAlpha, m_displayFormat) != 0 || Blt(&source, 0, 0) != 0) return false;
  if (ColourBits(m_format) < ColourBits(sourceFormat)) {
    // Stored last, because CreateEx's Release empties m_keptOriginal and the digest must be of the
    // converted pixels. Over several narrowings the first original is carried along: from 24 bits
    // to 16 and then 15, it is still the 24-bit one if nothing was drawn between.
    m_keptOriginal = KeptOriginal{sourceFormat, std::move(bytes), Digest(PixelBytes())};
  }
  return true;
}

// Gives surfaces with a non-zero m_restoreFirst their turn before the rest. The second pass visits
// them again, but those that fit by then return at once. Single failures are not reported.
int CSurface::RestoreAll() {
  // Restoring makes temporary surfaces, so walk a copy of the registry and
  // skip surfaces that went away meanwhile.
  const std::vector<CSurface*> surfaces(Registry().begin(), Registry().end());
  for (int pass = 0; pass < 2; ++pass) {
    for (CSurface* s : surfaces) {
      // Looks up the address only; a pointer no longer registered must not be followed.
      if (!Registry().contains(s)) continue;
      if (pass == 0 && s->m_restoreFirst == 0) continue;
      s->Restore();
    }
  }
  return 0;
}

// --- dispatch to the blitter families --------------------------------------

SurfaceView CSurface::View() const {
  // Copies the buffer's description, the format, the key and the clear value, not the pixels. Made
  // afresh for each operation, so a changed clip or key takes effect at the next call.
  return SurfaceView{m_pixels, m_format, GetColorKeyNative(), m_nativeClear};
}

// Runs a blit once both sides have readable pixels, and answers kBlitNoPixels for a null source,
// one of another kind, or one without pixels. `drawn` goes to NoteDrawn: null stands for the whole
// surface, an empty rect for nothing to record.
int CSurface::WithLockedPair(CImage* src, const Rect* drawn,
                             const std::function<int(const SurfaceView&, const SurfaceView&)>& run) {
  if (OpenPixels() != 0) return kBlitNoPixels;
  // A source of the other image family has no surface pixels to read.
  CSurface* source = src && src->GetKind() == IMAGE_KIND_SURFACE ? static_cast<CSurface*>(src) : nullptr;
  if (source == nullptr || source->OpenPixels() != 0) {
    Unlock();
    return kBlitNoPixels;
  }
  // Only after both checks, so a refused blit counts as no drawing, and before the blit, so that
  // it counts whatever `run` answers.
  NoteDrawn(drawn);
  const int r = run(View(), source->View());
  source->Unlock();
  Unlock();
  return r;
}

// The common way of the two-surface blits. The four values and the table are passed on unread; the
// operation gives them their meaning.
int CSurface::RunTwoSurface(BlitOp op, CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip, std::int32_t value0, std::int32_t value1, std::int32_t value2,
                            std::int32_t value3, const std::uint8_t* table) {
  // Where the blit lands, for the record: what its set-up cuts out of the
  // destination.
  Rect landing{0, 0, 0, 0};
  const CSurface* source = src && src->GetKind() == IMAGE_KIND_SURFACE ? static_cast<const CSurface*>(src) : nullptr;
  // Only the record needs the landing rect, so the extra set-up is skipped without one. If the
  // set-up finds nothing to draw, the rect stays empty and is not recorded, though the draw count
  // still rises.
  if (m_drawRecord != nullptr && source != nullptr && m_pixels.valid && source->m_pixels.valid) {
    BlitSetup setup;
    if (SetupBlit(m_pixels, source->m_pixels, x, y, &setup, srcRect, dstSize, clip) == 0) landing = setup.dst;
  }
  return WithLockedPair(src, &landing, [&](const SurfaceView& dst, const SurfaceView& source) {
    const BlitArgs args{dst, source, x, y, srcRect, dstSize, clip, {value0, value1, value2, value3}, table};
    return RunBlitOperation(op, args);
  });
}

// `value` is a level, a step or a colour, depending on the operation. A null rect is recorded as
// the whole surface, even under a smaller clip.
int CSurface::RunFill(FillOp op, const Rect* rect, std::int32_t value) {
  if (OpenPixels() != 0) return kBlitNoPixels;
  NoteDrawn(rect);
  const int r = RunFillOperation(op, FillArgs{View(), rect, value});
  Unlock();
  return r;
}

int CSurface::RunPolygon(PolygonOp op, CImage* src, const Point* srcPoints, const Point* dstPoints,
                         const Rect* clip, int flag, int count, int alpha) {
  // No landing rect is worked out for polygons: null records the whole surface.
  return WithLockedPair(src, nullptr, [&](const SurfaceView& dst, const SurfaceView& source) {
    const PolygonArgs args{dst, source, srcPoints, dstPoints, count, clip, flag, alpha};
    return RunPolygonOperation(op, args);
  });
}

int CSurface::Blt(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::Blt, src, x, y, srcRect, dstSize, clip);
}

int CSurface::BltKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::BltKeyed, src, x, y, srcRect, dstSize, clip);
}

int CSurface::BltAlphaKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) {
  return BlendKeyed(src, x, y, alpha, srcRect, dstSize, clip);
}

int CSurface::BltAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) {
  return Blend(src, x, y, alpha, srcRect, dstSize, clip);
}

// The interface's weighted blends are not offered by surfaces; BlendWeights is.
int CSurface::BltWeightedKeyed(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                               const Rect*) {
  return 1;
}

int CSurface::BltWeighted(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                          const Rect*) {
  return 1;
}

int CSurface::BltSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                                 const Rect* clip) {
  return BlendSrcAlphaOpacity(src, x, y, opacity, srcRect, dstSize, clip);
}

// Draws nothing but answers 0, where the two weighted blends above answer 1.
int CSurface::BltSrcAlphaWeighted(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                                  const Rect*) {
  return 0;
}

int CSurface::BltSrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return BlendSrcAlpha(src, x, y, srcRect, dstSize, clip);
}

int CSurface::DrawSrcAlpha(CImage* src, int x, int y, int opacity) {
  return BlendSrcAlphaOpacity(src, x, y, opacity);
}

int CSurface::BlendKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                         const Rect* clip) {
  return RunTwoSurface(BlitOp::BlendKeyed, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::Blend(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                    const Rect* clip) {
  return RunTwoSurface(BlitOp::Blend, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::BlendWeightsKeyed(CImage* src, int x, int y, std::uint32_t srcWeight, std::uint32_t dstWeight,
                                const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  // The weights travel in signed slots with their bits unchanged, so 0xFFFFFFFF passes as -1.
  return RunTwoSurface(BlitOp::BlendWeightsKeyed, src, x, y, srcRect, dstSize, clip,
                       static_cast<std::int32_t>(srcWeight), static_cast<std::int32_t>(dstWeight));
}

int CSurface::BlendWeights(CImage* src, int x, int y, std::uint32_t srcWeight, std::uint32_t dstWeight,
                           const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::BlendWeights, src, x, y, srcRect, dstSize, clip,
                       static_cast<std::int32_t>(srcWeight), static_cast<std::int32_t>(dstWeight));
}

int CSurface::BlendSrcAlphaOpacityAlias(CImage* src, int x, int y, int opacity, const Rect* srcRect,
                                        const Size* dstSize, const Rect* clip) {
  return BlendSrcAlphaOpacity(src, x, y, opacity, srcRect, dstSize, clip);
}

int CSurface::BlendSrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) {
  return RunTwoSurface(BlitOp::BlendSrcAlpha, src, x, y, srcRect, dstSize, clip);
}

int CSurface::BlendSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect,
                                   const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::BlendSrcAlphaOpacity, src, x, y, srcRect, dstSize, clip, opacity);
}

// Draws the part onto the same place it has in the source: {10, 20, 50, 60} lands at (10, 20). A
// null rect takes the whole source to (0, 0).
int CSurface::AlphaRampRect(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect) {
  if (rect == nullptr) return AlphaRamp(src, lo, hi, alphaLo, alphaHi, 0, 0);
  return AlphaRamp(src, lo, hi, alphaLo, alphaHi, rect->left, rect->top, rect);
}

int CSurface::AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, int x, int y, const Rect* srcRect,
                        const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::AlphaRamp, src, x, y, srcRect, dstSize, clip, lo, hi, alphaLo, alphaHi);
}

int CSurface::AddKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::AddKeyed, src, x, y, srcRect, dstSize, clip);
}

int CSurface::Add(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::Add, src, x, y, srcRect, dstSize, clip);
}

int CSurface::SubKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::SubKeyed, src, x, y, srcRect, dstSize, clip);
}

int CSurface::Sub(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunTwoSurface(BlitOp::Sub, src, x, y, srcRect, dstSize, clip);
}

// An alpha whose low byte is 255 takes the plain twin.
int CSurface::AddAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) {
  // Only the low byte is tested: 255 and 511 take the plain way, while 256 goes on as an alpha.
  if ((alpha & 0xFF) == 255) return Add(src, x, y, srcRect, dstSize, clip);
  return RunTwoSurface(BlitOp::AddAlpha, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::AddKeyedAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) {
  if ((alpha & 0xFF) == 255) return AddKeyed(src, x, y, srcRect, dstSize, clip);
  return RunTwoSurface(BlitOp::AddKeyedAlpha, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::SubAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) {
  if ((alpha & 0xFF) == 255) return Sub(src, x, y, srcRect, dstSize, clip);
  return RunTwoSurface(BlitOp::SubAlpha, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::SubKeyedAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) {
  if ((alpha & 0xFF) == 255) return SubKeyed(src, x, y, srcRect, dstSize, clip);
  return RunTwoSurface(BlitOp::SubKeyedAlpha, src, x, y, srcRect, dstSize, clip, alpha);
}

int CSurface::CopyColourKeepAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                  const Rect* clip) {
  return RunTwoSurface(BlitOp::CopyColourKeepAlpha, src, x, y, srcRect, dstSize, clip);
}

// Touches neither surface, so the draw count does not rise.
int CSurface::NullBlt(CImage*, int, int, int, const Rect*, const Size*, const Rect*) { return 0; }

int CSurface::BlendPattern(CImage* src, int x, int y, const std::uint8_t* pattern, const Rect* srcRect,
                           const Size* dstSize, const Rect* clip) {
  // The four values are filled with 0 only to reach the table argument behind them.
  return RunTwoSurface(BlitOp::BlendPattern, src, x, y, srcRect, dstSize, clip, 0, 0, 0, 0, pattern);
}

// The colour comes from the view's native clear value, not from the 0 passed here, so
// SetClearColor decides it.
int CSurface::Clear(const Rect* rect) { return RunFill(FillOp::Clear, rect, 0); }

int CSurface::Fade(int level, const Rect* rect) { return RunFill(FillOp::Fade, rect, level); }

int CSurface::Mosaic(int step, const Rect* rect) { return RunFill(FillOp::Mosaic, rect, step); }

int CSurface::Invert(const Rect* rect) { return RunFill(FillOp::Invert, rect, 0); }

int CSurface::AddFill(ColorRef color, const Rect* rect) {
  // The colour goes over as a ColorRef, not converted to this surface's format.
  return RunFill(FillOp::AddFill, rect, static_cast<std::int32_t>(color));
}

int CSurface::SubFill(ColorRef color, const Rect* rect) {
  return RunFill(FillOp::SubFill, rect, static_cast<std::int32_t>(color));
}

int CSurface::BltPolygon(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip, int flag,
                         int count) {
  return RunPolygon(PolygonOp::Polygon, src, srcPoints, dstPoints, clip, flag, count);
}

int CSurface::BltPolygonKeyed(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                              int flag, int count) {
  return RunPolygon(PolygonOp::PolygonKeyed, src, srcPoints, dstPoints, clip, flag, count);
}

int CSurface::BltPolygonAlpha(CImage* src, int alpha, const Point* srcPoints, const Point* dstPoints,
                              const Rect* clip, int flag, int count) {
  return RunPolygon(PolygonOp::QuadAlpha, src, srcPoints, dstPoints, clip, flag, count, alpha);
}
