int support() { return 0; }
