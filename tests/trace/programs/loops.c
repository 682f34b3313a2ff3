/* Loops, recursion, structures and arithmetic without any library output. */
#include <string.h>

/* Sums signed rectangle areas over pairs of points, then mixes recursive results into a byte
   array. */
struct point { int x, y; };

static unsigned fibonacci(unsigned char n)
{
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

static long area(const struct point *a, const struct point *b)
{
    return (long) (b->x - a->x) * (b->y - a->y);
}

unsigned char screen[200];

int main(void)
{
    struct point corners[4] = { { 1, 2 }, { 30, 40 }, { -5, 9 }, { 100, 200 } };
    unsigned char i, j;
    long total = 0;
    for (i = 0; i < 4; ++i)
        for (j = i + 1; j < 4; ++j)
            total += area(&corners[i], &corners[j]);
    memset(screen, ' ', sizeof screen);
    /* The array's size, 200, fits an unsigned char, so the index reaches it and the loop ends. */
    for (i = 0; i < sizeof screen; ++i)
        screen[i] ^= (unsigned char) (fibonacci(i % 12) + (unsigned char) total);
    /* With these corners total is 53002, so main returns 10. */
    return (int) (total & 0x7F);
}
