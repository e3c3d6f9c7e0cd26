// tulm2: the configuration program.
#include "application.h"
#include "exception.h"
#include "program.h"

int main(int argc, char** argv) {
    // An IException that escapes start-up or the message loop ends the program quietly, still
    // returning 0.
    try {
        startProgram(argc, argv);
        IApplication::current().run();
    } catch (const IException&) {
    }
    return 0;
}
