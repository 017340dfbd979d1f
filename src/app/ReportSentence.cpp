#include "app/ReportSentence.h"

#include "vcl/Translation.h"

namespace {

// The piece with its figure; nothing when the figure is empty. Each piece is one text with its
// figure in place of %1, so that a translation may put the figure where its language wants it.
std::string Piece(const std::string& piece, const std::string& figure) {
  if (figure.empty()) return {};
  return WithArgs(piece, {figure});
}

}  // namespace

std::string ReportSentence(const ReportFigures& figures) {
  std::string sentence = Piece(Translate("TForm1", "Katalog %1:"), figures.Directory);
  std::string separator = sentence.empty() ? "" : " ";
  for (const std::string& piece :
       {Piece("%1", figures.Size), Piece(Translate("TForm1", "plików: %1"), figures.Files),
        Piece(Translate("TForm1", "podkatalogów: %1"), figures.Dirs),
        Piece(Translate("TForm1", "%1 dysku"), figures.Share)}) {
    if (piece.empty()) continue;
    sentence += separator + piece;
    separator = ", ";
  }
  sentence += ".";
  for (const std::string& missing : figures.Missing) sentence += " " + missing + ".";
  return sentence;
}

std::string ReportStoppedSentence() {
  return Translate("TForm1", "Pomiar przerwany.");
}
