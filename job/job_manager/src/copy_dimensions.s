// Copies the three dimensions of an indirect dispatch into its node. It runs as one thread.
//
//   s[0:3] the buffer to read   s[4:7] the buffer to write

  // No effect on the copy. The value is defined below, so that it is encoded as a literal.
  s_mov_b32 vcc_hi, kSignature
  buffer_load_format_xyz v[0:2], off, s[0:3], 0
  s_waitcnt vmcnt(0)
  buffer_store_format_xyz v[0:2], off, s[4:7], 0
  s_endpgm

  .set kSignature, 7
