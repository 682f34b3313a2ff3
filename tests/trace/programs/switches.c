/* Dense and sparse switch statements, in a loop over many values. */
#include <stdio.h>

/* Maps small numbers to letters with one switch and scattered numbers to codes with another, then
   prints both results. */
static unsigned char dense(unsigned char n)
{
    switch (n) {
    case 0: return 'z';
    case 1: return 'o';
    case 2: return 't';
    case 3: return 'h';
    case 4: return 'f';
    case 5: return 'v';
    case 6: return 's';
    case 7: return 'e';
    case 8: return 'i';
    case 9: return 'n';
    default: return '?';
    }
}

static int sparse(int n)
{
    switch (n) {
    case -100: return 1;
    case 7: return 2;
    case 1000: return 3;
    case 31337: return 4;
    default: return 0;
    }
}

int main(void)
{
    char line[16];
    unsigned char i;
    int sum = 0;
    for (i = 0; i < 12; ++i)
        line[i] = dense(i);
    line[12] = 0;
    /* Adds 1 + 2 + 3 + 4 + 0, so 10 is printed. */
    sum = sparse(-100) + sparse(7) + sparse(1000) + sparse(31337) + sparse(5);
    printf("%s %d\n", line, sum);
    return 0;
}
