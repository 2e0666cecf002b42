// Kivo 3, the robot simulator.
#include "simulator/uKivoApp.h"

int main(int argc, char **argv)
{
    return KivoMain(argc, argv);
}
