// Vorlan: the office program for the chip cards of card-operated machines.
#include <QCoreApplication>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vorlan"));
  return 0;
}
