int unity_b() { return 0; }
