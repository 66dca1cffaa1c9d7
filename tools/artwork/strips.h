// The seventeen assets by number as the editor uses them: their committed
// files and their frames in window pixels.
#pragma once

namespace artwork {

struct Strip {
  int id;
  const char* file;  // the committed file's name
  int width, frameHeight, frames;
  bool alpha;
};
// The strip with this number, or null.
const Strip* findStrip(int id);
extern const Strip strips[];
extern const int stripCount;

// Frame sizes the drawings share with the table.
constexpr int meterWidth = 140;
constexpr int meterHeight = 79;
constexpr int leverSize = 30;

}  // namespace artwork
