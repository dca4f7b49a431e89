# gnuplot script: cd to this folder and run `gnuplot ratio.gp`
set terminal pngcairo size 900,700 font ",11" noenhanced
set output 'ratio.png'
set logscale xy
set xlabel "espresso -Dso -S1, seconds (esp_s of minima.csv)"
set ylabel "jol FILE -e, seconds (whole process, median)"
set title "jol -e against espresso on the real designs: below the lines is faster"
set grid
set key top left
set xrange [0.001:5000]
set yrange [0.001:100]
plot x title "same time" dt 2 lc rgb "gray", 0.5*x title "half the time" dt 3 lc rgb "gray", \
     'ratio.dat' index 0 using 1:2 with points pt 7 ps 0.8 lc rgb "#1f77b4" title "a real design", \
     'ratio.dat' index 0 using 1:2:3 with labels font ",8" offset 0,0.7 notitle, \
     'ratio.dat' index 1 using 1:2 with points pt 9 ps 1.2 lc rgb "#d62728" title "espresso: not done in 30 min", \
     'ratio.dat' index 1 using 1:2:3 with labels font ",8" offset 0,0.7 notitle
