// gp2jam.h - the converter: a BMP's artwork into a GP2 JAM file, and a JAM's artwork out as a BMP
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What went wrong, and with which of the two files.
struct ConvertError {
  int InJam = 0; // 1: the JAM is at fault, 0: the BMP
  std::string Reason;
};

struct PictureMapping;
enum class HostPathKind;

// Why gp2jam does not write over what is of Kind: empty when it may (a regular file, or with
// Create nothing yet), else the reason, naming the kind.
std::string OutputRefusal(HostPathKind Kind, int Create);

// The stored JAM file at Path, read whole only once its length is the one its header and records
// give, with its canvas's Height; 0 with Reason otherwise.
int ReadStoredJam(const std::string &Path, std::vector<uint8_t> &Bytes, int &Height,
                  std::string &Reason);

// Writes the artwork of the picture file BmpBytes (a BMP or a PNG, through ImportPicture) into
// the stored JAM file JamBytes, in memory. 1 with JamBytes replaced by the new stored file (same
// size, header and records unchanged) and *Mapping, when given, what the import did to the
// picture's colours; 0 with JamBytes exactly as it was and Error filled. With Dither the pixels
// mapped by colour are dithered, within the colours each texture with local tables gets
// without; where the JAM's textures cannot take the dithered picture (overlapping ones would
// need different values) the plain mapping is written, with 1, and Error.Reason says why.
int ConvertBmpIntoJam(std::vector<uint8_t> &JamBytes, std::vector<uint8_t> BmpBytes,
                      ConvertError &Error, PictureMapping *Mapping = nullptr, int Dither = 0);

// The artwork of the stored JAM file as a 256-colour BMP file in the game palette, or with
// AsPng as a PNG of its colours. 0 with Reason when the JAM is damaged.
int ConvertJamIntoBmp(std::vector<uint8_t> JamBytes, std::vector<uint8_t> &BmpBytes,
                      std::string &Reason, int AsPng = 0);

// The whole program: command line, files, messages on standard error. Returns the exit status,
// 0 when the file was written and 1 otherwise.
int Gp2JamMain(int Argc, char **Argv);
