; The patterns of the built-in metric library (millimetres) that are not the
; imperial ones times 25.4: eight with metric values of their own and the JIS
; patterns. The ACAD_ISO patterns and SOLID are the imperial rows as they
; stand; every other metric pattern is its imperial row times 25.4.
*ANSI34, plastic, rubber
45, 0,0, 0,20
45, 4,0, 0,20
45, 8,0, 0,20
45, 12,0, 0,20
*AR-BRELM, brick in English bond with mortar joints
0, 0,0, 0,140, 195,-10
0, 0,57, 0,140, 195,-10
0, 100,70, 0,140, 90,-10
0, 100,127, 0,140, 90,-10
90, 0,0, 0,205, 57,-83
90, -10,0, 0,205, 57,-83
*AR-CONC, concrete aggregate
45, 0,0, 110,-140, 20,-200
350, 8,5, -65,180, 16,-165
100, 15,0, 140,-180, 18,-180
45, 50,40, 95,-110, 14,-155
350, 60,40, -55,150, 12,-135
100, 65,35, 110,-140, 13,-145
*DOLMIT, geological rock layers
0, 0,0, 0,8
45, 0,0, 22,22, 10,-33
*ESCHER, an interlocking triangle figure
60, 0,0, -18,31.1769, 33,-3
180, 0,0, -18,31.1769, 33,-3
300, 0,0, 18,31.1769, 33,-3
60, 3,0, -18,31.1769, 6,-30
300, 3,0, 18,31.1769, 6,-30
180, -1.5,2.5981, -18,31.1769, 6,-30
*GRAVEL, gravel
225, 18,25, 230,-12, 4,-500
185, 15,23, -280,-3, 4.5,-400
130, 13,24, -200,200, 4,-350
95, 11,20, 250,25, 3.5,-450
40, 13,18, 150,-180, 4.2,-380
*SACNCR, concrete
45, 0,0, 0,2.5
45, 1.8,0, 0,2.5, 0,-2.5
*SWAMP, swampy area
0, 0,0, 15,25.9808, 4,-26
90, 2,0, 25.9808,15, 1.8,-50
90, 2.5,0, 25.9808,15, 1.4,-50
90, 1.5,0, 25.9808,15, 1.4,-50
60, 3,0, 15,25.9808, 1.3,-29
120, 1,0, 15,25.9808, 1.3,-29
*JIS_LC_20, lightweight concrete, lines 20 mm apart
45, 0,0, 0,20
45, 0.8,0, 0,20
*JIS_LC_20A, lightweight concrete, lines 20 mm apart with a gap
45, 0,0, 0,20
45, 1,0, 0,20
*JIS_LC_8, lightweight concrete, lines 8 mm apart
45, 0,0, 0,8
45, 0.8,0, 0,8
*JIS_LC_8A, lightweight concrete, lines 8 mm apart with a gap
45, 0,0, 0,8
45, 1,0, 0,8
*JIS_RC_10, reinforced concrete, 10 mm
45, 0,0, 0,10
45, 1.2,0, 0,10
45, 2.4,0, 0,10
*JIS_RC_15, reinforced concrete, 15 mm
45, 0,0, 0,15
45, 1.5,0, 0,15
45, 3,0, 0,15
*JIS_RC_18, reinforced concrete, 18 mm
45, 0,0, 0,18
45, 1.5,0, 0,18
45, 3,0, 0,18
*JIS_RC_30, reinforced concrete, 30 mm
45, 0,0, 0,30
45, 2,0, 0,30
45, 4,0, 0,30
*JIS_STN_1E, stone, 1 mm
45, 0,0, 0,1
45, 0.7,0, 0,1, 1,-0.5
*JIS_STN_2.5, stone, 2.5 mm
45, 0,0, 0,2.5
45, 1.8,0, 0,2.5, 2.5,-1.25
*JIS_WOOD, wood
0, 0,0, 0,1
