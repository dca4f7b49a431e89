# gnuplot script: cd to this folder and run `gnuplot time_vs_inputs.gp`
set terminal pngcairo size 1250,700 font ",11"
set output 'time_vs_inputs.png'
set logscale y
set format y "10^{%L}"
set xlabel "inputs"
set ylabel "wall time per run, seconds (median)"
set title "dots: every file; lines: median of the files finished per input count; o: timed out at 60 s; x: crashed or failed"
set xrange [3.5:14.5]
set xtics 1
set grid ytics mytics xtics
set key outside right top
set linetype 1 lc rgb "#1f77b4"
set linetype 2 lc rgb "#d62728"
set linetype 3 lc rgb "#2ca02c"
set linetype 4 lc rgb "#9467bd"
set linetype 5 lc rgb "#ff7f0e"
set linetype 6 lc rgb "#8c564b"
set linetype 7 lc rgb "#e377c2"
set linetype 8 lc rgb "#17becf"
set arrow from graph 0, first 60 to graph 1, first 60 nohead dt 2 lc rgb "gray"
plot 'time_vs_inputs.dat' index 2 using 1:3 with linespoints lt 1 pt 7 ps 0.6 lw 1.5 title 'jol' noenhanced, \
     'time_vs_inputs.dat' index 0 using 1:3 with points lt 1 pt 7 ps 0.6 notitle, \
     'time_vs_inputs.dat' index 1 using 1:3 with points lt 1 pt 6 ps 1.5 notitle, \
     'time_vs_inputs.dat' index 3 using 1:3 with points lt 1 pt 2 ps 1.2 notitle, \
     'time_vs_inputs.dat' index 6 using 1:3 with linespoints lt 2 pt 7 ps 0.6 lw 1.5 title 'jol_reference' noenhanced, \
     'time_vs_inputs.dat' index 4 using 1:3 with points lt 2 pt 7 ps 0.6 notitle, \
     'time_vs_inputs.dat' index 5 using 1:3 with points lt 2 pt 6 ps 1.5 notitle, \
     'time_vs_inputs.dat' index 7 using 1:3 with points lt 2 pt 2 ps 1.2 notitle, \
     'time_vs_inputs.dat' index 10 using 1:3 with linespoints lt 3 pt 7 ps 0.6 lw 1.5 title 'sympy' noenhanced, \
     'time_vs_inputs.dat' index 8 using 1:3 with points lt 3 pt 7 ps 0.6 notitle, \
     'time_vs_inputs.dat' index 9 using 1:3 with points lt 3 pt 6 ps 1.5 notitle, \
     'time_vs_inputs.dat' index 11 using 1:3 with points lt 3 pt 2 ps 1.2 notitle, \
     'time_vs_inputs.dat' index 14 using 1:3 with linespoints lt 4 pt 7 ps 0.6 lw 1.5 dt 2 title 'sympy (SOPform calls alone)' noenhanced, \
     'time_vs_inputs.dat' index 12 using 1:3 with points lt 4 pt 7 ps 0.6 notitle, \
     'time_vs_inputs.dat' index 13 using 1:3 with points lt 4 pt 6 ps 1.5 notitle, \
     'time_vs_inputs.dat' index 15 using 1:3 with points lt 4 pt 2 ps 1.2 notitle, \
     'time_vs_inputs.dat' index 18 using 1:3 with linespoints lt 5 pt 7 ps 0.6 lw 1.5 title 'qmc' noenhanced, \
     'time_vs_inputs.dat' index 16 using 1:3 with points lt 5 pt 7 ps 0.6 notitle, \
     'time_vs_inputs.dat' index 17 using 1:3 with points lt 5 pt 6 ps 1.5 notitle, \
     'time_vs_inputs.dat' index 19 using 1:3 with points lt 5 pt 2 ps 1.2 notitle
