// Where the program's large buffers lie.
//
// Every page of memory a run writes for the first time costs it a fault, and the process's
// zeroed data is laid out in the order its parts are compiled: the small variables written at
// every run would lie between the large buffers, most of whose pages a run never writes, and
// take a page each. The large buffers are placed after all the other zeroed data instead, so
// that the small variables share a few pages.
#pragma once

#define LARGE_ZEROED_DATA __attribute__((section(".lbss")))
