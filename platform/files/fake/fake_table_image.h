// A table image for tests: "loads" a picture by reading the file through
// CFileStream and keeping its name and content, and writes what happens to a
// log shared by every image of one factory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_stream.h"
#include "platform/files/table_image.h"

struct FakeImageLog {
  std::vector<std::string> tried;  // every name given to Load, in order
  int made = 0;
  int deleted = 0;
  int Alive() const { return made - deleted; }
};

class FakeTableImage : public CTableImage {
 public:
  explicit FakeTableImage(FakeImageLog& log) : log_(log) { ++log_.made; }
  ~FakeTableImage() override { ++log_.deleted; }

  int Load(std::string_view fileName) override {
    log_.tried.emplace_back(fileName);
    CFileStream stream;
    const int result = stream.OpenAndLoad(fileName);
    if (result == kStreamOk) {
      loadedName = fileName;
      content.assign(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    }
    return result;
  }
  int SetColorKeyRgb(int red, int green, int blue) override {
    keySet = true;
    key[0] = red;
    key[1] = green;
    key[2] = blue;
    return 0;
  }
  int Create(int w, int h, int) override {
    width = w;
    height = h;
    return 0;
  }

  std::string loadedName;  // empty until a load succeeds
  std::string content;
  bool keySet = false;
  int key[3] = {0, 0, 0};
  int width = 0;
  int height = 0;

 private:
  FakeImageLog& log_;
};

// Installs a factory of fake images for its lifetime.
class ScopedFakeImageFactory {
 public:
  ScopedFakeImageFactory() : scope_([this] { return new FakeTableImage(log); }) {}

  FakeImageLog log;

 private:
  ScopedTableImageFactory scope_;
};

inline FakeTableImage* AsFake(CTableImage* image) { return static_cast<FakeTableImage*>(image); }
