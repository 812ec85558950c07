int deeper() { return 0; }
