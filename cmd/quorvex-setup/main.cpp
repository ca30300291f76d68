// Quorvex Setup: the wizard's window, or with options an unattended installation
// (program.h).
#include "cmd/quorvex-setup/program.h"

int main(int argc, char** argv) {
  return quorvex::workflow::Main(argc, argv);
}
