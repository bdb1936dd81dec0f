#include <cstdio>
int main() { std::puts("mappenzug-cli"); return 0; }
