#include <cstdio>

int main() {
    std::fputs("The window is not built yet; only the cipher and text libraries exist.\n", stderr);
    return 1;
}
