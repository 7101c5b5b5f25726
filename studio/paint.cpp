// paint.cpp - the Studio's private folder, and pictures painted in the user's own program:
// written there as indexed PNGs, opened, and taken back each time the program saves them
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "carset/layout.h"
#include "host/file.h"
#include "host/opener.h"
#include "host/path.h"
#include "host/private_folder.h"
#include "host/replace.h"
#include "picture/import.h"
#include "studio/api.h"
#include "studio/state.h"
#include "studio/views.h"

namespace {
constexpr const char *WorkFolderPrefix = "velmora-studio-work";

// One picture out in the paint program: the file the Studio wrote, and what it last took back.
struct PaintSession {
  int Id = 0;
  int Index = 0;
  std::string File;
  std::vector<uint8_t> Written; // the indexes as written, kept where colours are the same
  std::vector<uint8_t> Seen;    // the file's bytes when last looked at
  int Version = 0;              // grows at each save taken back
  StudioJson Taken;             // what the last save gave: the picture or the refusal
};

// What a Studio keeps of its own beyond its state: removed with its folder when it ends.
struct Workshop {
  std::mutex Lock;
  std::string Folder;
  std::vector<PaintSession> Paints;
  ~Workshop() {
    if (!Folder.empty()) HostRemovePrivateFolder(Folder);
  }
};

Workshop &WorkshopOf(const StudioState &State) {
  static std::mutex Lock;
  static std::map<const StudioState *, std::unique_ptr<Workshop>> Shops;
  std::lock_guard<std::mutex> Hold(Lock);
  auto &Shop = Shops[&State];
  if (!Shop) Shop = std::make_unique<Workshop>();
  return *Shop;
}

int PictureIndex(const std::string &Text) {
  if (Text.empty() || Text.size() > 2 || Text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int Index = std::stoi(Text);
  return Index < BitmapCount ? Index : -1;
}

// The stand-in program the tests open files with; the desktop's own otherwise.
std::string Opener() {
  const char *StandIn = std::getenv("VELMORA_STUDIO_OPENER");
  return StandIn ? StandIn : "";
}
} // namespace

StudioJson StudioMapped(const std::string &Bytes, int Index, int Dither, const uint8_t *Keep) {
  const int Rows = BitmapRows[static_cast<size_t>(Index)];
  std::vector<uint8_t> Pixels;
  PictureMapping Mapping;
  std::string Reason;
  ImportOptions Options;
  Options.Keep = Keep;
  Options.Dither = Dither;
  if (!ImportPicture(reinterpret_cast<const uint8_t *>(Bytes.data()), Bytes.size(), Rows, Pixels,
                     Mapping, Reason, Options))
    return {{"error", Reason}};
  const std::vector<uint8_t> Bmp = StudioIndexedBmp(Pixels.data(), BitmapWidth, Rows);
  return {{"index", Index},
          {"indexes", StudioBase64(std::string(Pixels.begin(), Pixels.end()))},
          {"bmp", StudioBase64(std::string(Bmp.begin(), Bmp.end()))},
          {"changed_pixels", Mapping.ChangedPixels},
          {"duplicate_pixels", Mapping.DuplicatePixels},
          {"dithered", Mapping.Dithered != 0},
          {"report", DescribeMapping(Mapping)}};
}

StudioAnswer StudioMap(const std::string &IndexText, const std::string &Dither,
                       const std::string &Picture) {
  const int Index = PictureIndex(IndexText);
  if (Index < 0) return StudioError(400, "no picture " + IndexText);
  StudioJson Mapped = StudioMapped(Picture, Index, Dither == "1", nullptr);
  return StudioJsonAnswer(Mapped, Mapped.contains("error") ? 422 : 200);
}

std::string StudioWorkFolder(StudioState &State, std::string &Why) {
  Workshop &Shop = WorkshopOf(State);
  std::lock_guard<std::mutex> Hold(Shop.Lock);
  if (Shop.Folder.empty())
    if (const HostError Error = HostMakePrivateFolder(WorkFolderPrefix, Shop.Folder)) {
      Shop.Folder.clear();
      Why = Error.Why;
    }
  return Shop.Folder;
}

void StudioClearLeftWorkFolders() {
  HostRemoveLeftPrivateFolders(WorkFolderPrefix);
}

StudioAnswer StudioPaintStart(StudioState &State, const std::string &IndexText,
                              const std::string &Name, const std::string &Indexes) {
  const int Index = PictureIndex(IndexText);
  if (Index < 0) return StudioError(400, "no picture " + IndexText);
  const int Rows = BitmapRows[static_cast<size_t>(Index)];
  if (Indexes.size() != static_cast<size_t>(BitmapBytes(Index)))
    return StudioError(400, "picture " + IndexText + " takes 256 x " + std::to_string(Rows) +
                                " palette indexes");
  std::string Why;
  const std::string Folder = StudioWorkFolder(State, Why);
  if (Folder.empty()) return StudioError(500, Why);
  Workshop &Shop = WorkshopOf(State);
  std::lock_guard<std::mutex> Hold(Shop.Lock);
  PaintSession Paint;
  Paint.Id = static_cast<int>(Shop.Paints.size()) + 1;
  Paint.Index = Index;
  // The file's name is the Studio's own: nothing of the request's name reaches it but its
  // letters.
  std::string Safe;
  for (const char C : Name)
    if (std::isalnum(static_cast<unsigned char>(C))) Safe += C;
  Paint.File = HostJoinPath(
      Folder, std::to_string(Paint.Id) + "-" +
                  (Safe.empty() ? szJams[static_cast<size_t>(Index)] : Safe.substr(0, 32)) +
                  ".png");
  Paint.Written.assign(Indexes.begin(), Indexes.end());
  const std::vector<uint8_t> Png = StudioIndexedPng(Paint.Written.data(), BitmapWidth, Rows);
  if (!HostReplaceFile(Paint.File, Png, Why)) return StudioError(500, Why);
  Paint.Seen = Png;
  if (!HostOpenWith(Paint.File, Opener()))
    return StudioJsonAnswer({{"error", "no program could be opened for " + Paint.File}}, 500);
  Shop.Paints.push_back(Paint);
  return StudioJsonAnswer({{"paint", Paint.Id}, {"file", Paint.File}, {"version", 0}}, 201);
}

StudioAnswer StudioPaintState(StudioState &State, const std::string &IdText) {
  Workshop &Shop = WorkshopOf(State);
  std::lock_guard<std::mutex> Hold(Shop.Lock);
  PaintSession *Paint = nullptr;
  for (PaintSession &P : Shop.Paints)
    if (std::to_string(P.Id) == IdText) Paint = &P;
  if (!Paint) return StudioError(404, "no such picture out for painting");
  // A program saves by writing the file anew: a change of its bytes is a save. It is read
  // only while it is a regular file of a size a picture can have.
  std::vector<uint8_t> Bytes;
  FilePtr File = HostIsRegularFile(Paint->File) ? HostOpen(Paint->File, "rb") : nullptr;
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  if (Length > 0 && Length <= static_cast<int64_t>(StudioPictureLimit) &&
      HostReadAll(File.get(), Bytes) && Bytes != Paint->Seen) {
    Paint->Seen = Bytes;
    ++Paint->Version;
    Paint->Taken = StudioMapped(std::string(Bytes.begin(), Bytes.end()), Paint->Index, 0,
                                Paint->Written.data());
  }
  StudioJson Answer = {{"paint", Paint->Id},
                       {"index", Paint->Index},
                       {"file", Paint->File},
                       {"version", Paint->Version}};
  if (Paint->Version > 0) Answer["taken"] = Paint->Taken;
  return StudioJsonAnswer(Answer);
}
