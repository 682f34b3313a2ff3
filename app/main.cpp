/*
 * Passes the command line to RunKelvane and returns its result.
 */
#include "Shell.h"

int main(int argc, char **argv)
{
    return RunKelvane(argc, argv);
}
