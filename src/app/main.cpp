// Placeholder entry until the terminal backend and main loop land.
int main() { return 0; }
