/* Routines reached only through addresses kept in tables and variables. */
#include <stdio.h>
#include <stdlib.h>

/* Calls functions through a table, a variable chosen at run time, a qsort callback and an
   initialised static pointer. */
typedef int (*operation)(int, int);

static int add(int a, int b) { return a + b; }
static int subtract(int a, int b) { return a - b; }
static int multiply(int a, int b) { return a * b; }
/* A zero divisor gives 0 instead of a division. */
static int divide(int a, int b) { return b ? a / b : 0; }

static const operation operations[] = { add, subtract, multiply, divide };
static operation chosen;

static int compare(const void *a, const void *b)
{
    return *(const int *)a - *(const int *)b;
}

static void greet(void) { puts("hello through a pointer"); }
static void (*later)(void) = greet;

int main(void)
{
    static int numbers[] = { 42, 7, 19, 3, 88, 61, 5 };
    unsigned i;
    int total = 0;
    for (i = 0; i < sizeof operations / sizeof operations[0]; ++i)
        total += operations[i](100, 7);
    /* The table gives 107 + 93 + 700 + 14 = 914, which is even, so multiply is chosen and total
       becomes 2742. */
    chosen = (total & 1) ? add : multiply;
    total = chosen(total, 3);
    qsort(numbers, sizeof numbers / sizeof numbers[0], sizeof numbers[0], compare);
    later();
    /* Prints 2742 3 88. */
    printf("%d %d %d\n", total, numbers[0], numbers[6]);
    return 0;
}
