#include "app/ReportSentence.h"

namespace {

// Each piece is one text with its figure in place of %1, so that a translation may put the
// figure where its language wants it.
constexpr const char* kDirectoryPiece = "Katalog %1:";
constexpr const char* kFilesPiece = "plików: %1";
constexpr const char* kDirsPiece = "podkatalogów: %1";
constexpr const char* kSharePiece = "%1 dysku";
constexpr const char* kStopped = "Pomiar przerwany.";

// The piece with its figure; nothing when the figure is empty.
std::string Piece(const std::string& piece, const std::string& figure) {
  if (figure.empty()) return {};
  std::string text = piece;
  text.replace(text.find("%1"), 2, figure);
  return text;
}

}  // namespace

std::string ReportSentence(const ReportFigures& figures) {
  std::string sentence = Piece(kDirectoryPiece, figures.Directory);
  std::string separator = sentence.empty() ? "" : " ";
  for (const std::string& piece :
       {Piece("%1", figures.Size), Piece(kFilesPiece, figures.Files),
        Piece(kDirsPiece, figures.Dirs), Piece(kSharePiece, figures.Share)}) {
    if (piece.empty()) continue;
    sentence += separator + piece;
    separator = ", ";
  }
  return sentence + ".";
}

std::string ReportStoppedSentence() {
  return kStopped;
}
