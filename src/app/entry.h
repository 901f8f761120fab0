#pragma once
// Program entry: a subcommand runs headless, anything else opens the window.

int shelfwiseMain(int argc, char **argv);
