// Kivo 3, the robot simulator.
#include "uKivoApp.h"

int main(int argc, char **argv)
{
    return KivoMain(argc, argv);
}
