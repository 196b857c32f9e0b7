#include "logbook/startup.h"

int main(int argc, char** argv) {
  return logbook::logbook_main(argc, argv);
}
