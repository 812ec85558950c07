int support() { return 0; }
void release_buffers() {}
