/* printf and sprintf with many conversions. */
#include <stdio.h>
#include <string.h>

/* Formats the integers -3 to 3, then builds and prints a padded line with its length. */
int main(void)
{
    char buffer[64];
    long big = 123456789L;
    int i;
    for (i = -3; i < 4; ++i)
        printf("%d %u %x %X %o %c|", i, i, i, i, i, 'a' + i + 3);
    /* Fills 44 characters plus the terminator. */
    sprintf(buffer, "%-8s|%8s|%05d|%+d|%ld|%lx", "left", "right", 42, 7, big, big);
    puts(buffer);
    printf("%s has %u characters\n", buffer, (unsigned) strlen(buffer));
    return 0;
}
