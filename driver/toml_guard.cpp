// toml_guard.cpp - a pass over TOML text that finds its strings and comments
#include "driver/toml_guard.h"

namespace {
enum TomlState { Outside, Comment, Basic, Literal, MultiBasic, MultiLiteral };

struct Scan {
  const std::string &Text;
  size_t At = 0;
  int Line = 1, Column = 1;

  int More() const { return At < Text.size(); }
  unsigned char Peek(size_t Ahead = 0) const {
    return At + Ahead < Text.size() ? static_cast<unsigned char>(Text[At + Ahead]) : 0;
  }
  int StartsWith(const char *Token) const { return Text.compare(At, 3, Token) == 0; }
  void Step() {
    if (Peek() == '\n') {
      ++Line;
      Column = 1;
    } else if ((Peek() & 0xC0) != 0x80) { // a UTF-8 continuation byte is no new character
      ++Column;
    }
    ++At;
  }
  void Steps(int Count) {
    while (Count-- > 0 && More())
      Step();
  }
};

int IsSpace(unsigned char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}
} // namespace

int TomlTextSafe(const std::string &Text, int *Line, int *Column) {
  Scan S{Text};
  TomlState State = Outside;
  while (S.More()) {
    const unsigned char C = S.Peek();
    switch (State) {
    case Outside:
      if (C >= 0x80) {
        *Line = S.Line;
        *Column = S.Column;
        return 0;
      }
      if (C == '#') State = Comment;
      if (C == '"') State = S.StartsWith("\"\"\"") ? (S.Steps(2), MultiBasic) : Basic;
      if (C == '\'') State = S.StartsWith("'''") ? (S.Steps(2), MultiLiteral) : Literal;
      break;
    case Comment:
      if (C == '\n') State = Outside;
      break;
    case Basic:
      if (C == '\\')
        S.Step();
      else if (C == '"' || C == '\n')
        State = Outside;
      break;
    case Literal:
      if (C == '\'' || C == '\n') State = Outside;
      break;
    case MultiBasic:
      if (C == '\\') {
        S.Step();
        const int LineEnding = IsSpace(S.Peek());
        while (LineEnding && S.More() && IsSpace(S.Peek()))
          S.Step();
        if (S.Peek() >= 0x80) {
          *Line = S.Line;
          *Column = S.Column;
          return 0;
        }
        // After white space the next character is the string's again, so it is read as such.
        if (LineEnding) continue;
        break;
      }
      if (S.StartsWith("\"\"\"")) {
        S.Steps(2);
        while (S.Peek(1) == '"') // a closing run may take up to two quotes of the text
          S.Step();
        State = Outside;
      }
      break;
    case MultiLiteral:
      if (S.StartsWith("'''")) {
        S.Steps(2);
        while (S.Peek(1) == '\'')
          S.Step();
        State = Outside;
      }
      break;
    }
    S.Step();
  }
  return 1;
}
