/*
 * Hands the command line to run and returns its result as exit status.
 */
#include "app/run.h"

int main(int argc, char** argv) {
    return tavri::app::run(argc, argv);
}
