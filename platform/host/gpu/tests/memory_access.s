// Calls a routine, which loads through the two descriptors of a table, and stores what it loaded.
//
//   s[0:1] the routine's address   s[2:3] the table   s[4:7] the output   v0 an index

  s_swappc_b64 s[0:1], s[0:1]
  s_mov_b32 s40, 0x100
  buffer_store_format_xyz v[4:6], v0, s[4:7], 0 idxen
  buffer_store_dword v0, v[0:1], s[4:7], s40 idxen offen offset:8
  s_endpgm

  .p2align 6
  s_load_dwordx4 s[8:11], s[2:3], 0
  s_load_dwordx4 s[12:15], s[2:3], 4
  s_waitcnt lgkmcnt(0)
  s_buffer_load_dwordx16 s[16:31], s[12:15], 2
  buffer_load_format_xyzw v[4:7], v0, s[8:11], 0 idxen
  buffer_load_format_xy v[8:9], v0, s[12:15], 0 idxen offset:4
  s_waitcnt vmcnt(0) lgkmcnt(0)
  s_setpc_b64 s[0:1]
