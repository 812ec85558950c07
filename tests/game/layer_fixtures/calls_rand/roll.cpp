// Draws a number from 0 to 5 using std::rand.
int roll() { return std::rand() % 6; }
