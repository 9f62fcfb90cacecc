#include <cstdio>
#define SQUARE(x) ((x) * (x)) \
    /* continued */
/* a block comment
   over two lines */
int main(int argc, char** argv)
{
    const char* text = "tab\there \"quoted\"";
    unsigned long n = 0x1FUL + 017 + 1.5e3f; // numbers
    for (int i = 0; i < argc; ++i)
        n += SQUARE(i);
    std::printf("%s %lu '%c'\n", text, n, 'x');
    return n > 0 ? 0 : 1;
}
