// The program that tests/scripts/scripts_check.sh builds in a copy of the checkout, after it
// changed the line below there: the copy's program must print the copy's line.
#include <cstdio>

int main() { std::puts("build probe: original sources"); }
