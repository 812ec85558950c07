int support() { return 0; }
void free_fixture_buffers() {}
