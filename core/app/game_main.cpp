// Temporary entry until the application core lands.
int GameMain(void*) { return 0; }
