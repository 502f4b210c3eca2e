// Prints what fantasyFont gives for a regular and a bold request, after
// registering the typeface files of the folder named on the command line (if
// any): one line "family|style|weight|pixel size" each, as Qt resolved them.
#include <iostream>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include "ui/theme.h"

namespace {

void print(const QFont& font) {
  const QFontInfo info(font);
  std::cout << info.family().toStdString() << '|' << info.styleName().toStdString() << '|'
            << info.weight() << '|' << info.pixelSize() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc > 1) thassarin::registerFantasyTypeface(argv[1]);
  print(thassarin::fantasyFont(15));
  print(thassarin::fantasyFont(15, true));
  print(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  return 0;
}
